-- The record grid's order: the numeric id, the time, the key.
CREATE INDEX IF NOT EXISTS IX_Checkinout_Order ON Checkinout ((CAST(Userid AS numeric)), Checktime, Logid);

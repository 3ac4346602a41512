-- The editor and the personnel import look people up by card number and by code.
CREATE INDEX IF NOT EXISTS IX_Userinfo_Cardnum ON Userinfo (Cardnum);
CREATE INDEX IF NOT EXISTS IX_Userinfo_UserCode ON Userinfo (UserCode);

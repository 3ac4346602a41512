-- Base schema of the embedded database (SQLite).
-- Date-time columns hold the text "yyyy-MM-dd HH:mm:ss"; Yes/No columns hold 0 or 1.
-- Names compared without regard to case are declared COLLATE NOCASE.
-- Keep in step with createdb.sql (PostgreSQL).

-- People and organisation

CREATE TABLE Userinfo (
  Userid varchar(20) NOT NULL,
  UserCode varchar(20),
  Name varchar(50),
  Sex varchar(10),
  Pwd varchar(50),
  Deptid integer DEFAULT 1,
  Nation varchar(50),
  Birthday varchar(19),
  EmployDate varchar(19),
  Telephone varchar(50),
  Duty varchar(50),
  NativePlace varchar(50),
  IDCard varchar(50),
  Address varchar(150),
  Mobile varchar(50),
  Educated varchar(50),
  Polity varchar(50),
  Specialty varchar(50),
  IsAtt smallint DEFAULT 1,
  Isovertime smallint DEFAULT 1,
  Isrest smallint DEFAULT 1,
  Remark varchar(250),
  MgFlag smallint DEFAULT 1,
  Cardnum varchar(20),
  Picture BLOB,
  UserFlag integer DEFAULT 0,
  Groupid integer DEFAULT 1,
  OtherInfo BLOB,
  ClassFlag integer DEFAULT 0,
  admingroupid integer DEFAULT 0,
  CONSTRAINT PK_Userid PRIMARY KEY (Userid)
);
CREATE INDEX IX_Userinfo_Deptid ON Userinfo (Deptid);
CREATE INDEX IX_Userinfo_Cardnum ON Userinfo (Cardnum);
CREATE INDEX IX_Userinfo_UserCode ON Userinfo (UserCode);

CREATE TABLE Dept (
  Deptid INTEGER PRIMARY KEY AUTOINCREMENT,
  DeptName varchar(50),
  SupDeptid integer DEFAULT 0
);

CREATE TABLE DefineField (
  Fieldid INTEGER PRIMARY KEY AUTOINCREMENT,
  Fieldname varchar(20),
  FieldValue varchar(255)
);

-- Terminals and their users

CREATE TABLE FingerClient (
  ClientNumber integer NOT NULL,
  Clientid varchar(20) NOT NULL,
  ClientName varchar(20),
  LinkMode integer DEFAULT 1,
  IPaddress varchar(255),
  CommPort varchar(10),
  CommPWD varchar(255),
  Baudrate varchar(10),
  RecStatus integer DEFAULT 0,
  FloorID integer DEFAULT -1,
  MachineType integer DEFAULT 2011,
  DeviceType integer DEFAULT 0,
  deviceflag integer DEFAULT 2,
  timezone varchar(255),
  CONSTRAINT PK_FingerClient PRIMARY KEY (ClientNumber),
  CONSTRAINT IX_FingerClient_Clientid UNIQUE (Clientid)
);

CREATE TABLE DeviceGroup (
  devicegroupid INTEGER PRIMARY KEY AUTOINCREMENT,
  devicegroupname varchar(160) COLLATE NOCASE
);
INSERT INTO DeviceGroup (devicegroupname) VALUES ('DeviceGroup1');
INSERT INTO DeviceGroup (devicegroupname) VALUES ('DeviceGroup2');
INSERT INTO DeviceGroup (devicegroupname) VALUES ('DeviceGroup3');
INSERT INTO DeviceGroup (devicegroupname) VALUES ('DeviceGroup4');
INSERT INTO DeviceGroup (devicegroupname) VALUES ('DeviceGroup5');

CREATE TABLE UserPower (
  Logid INTEGER PRIMARY KEY AUTOINCREMENT,
  Userid varchar(20) NOT NULL,
  ClientNumber integer NOT NULL,
  PowerFlag integer DEFAULT 0,
  CONSTRAINT IX_UserPower UNIQUE (Userid, ClientNumber)
);

CREATE TABLE UserFinger (
  Userid varchar(20) NOT NULL,
  Fingerid integer NOT NULL,
  FPTemplate BLOB,
  CONSTRAINT PK_UserFinger PRIMARY KEY (Userid, Fingerid)
);

CREATE TABLE AccessTime (
  AccessTimeid integer NOT NULL PRIMARY KEY,
  AccessTimeName varchar(20),
  MonBeginTime varchar(5), MonEndTime varchar(5),
  TueBeginTime varchar(5), TueEndTime varchar(5),
  WedBeginTime varchar(5), WedEndTime varchar(5),
  ThuBeginTime varchar(5), ThuEndTime varchar(5),
  FriBeginTime varchar(5), FriEndTime varchar(5),
  SatBeginTime varchar(5), SatEndTime varchar(5),
  SunBeginTime varchar(5), SunEndTime varchar(5)
);

CREATE TABLE AccessGroup (
  AccessGroupid integer NOT NULL PRIMARY KEY,
  AccessGroupName varchar(20),
  AccessTimeid1 integer DEFAULT 0,
  AccessTimeid2 integer DEFAULT 0,
  AccessTimeid3 integer DEFAULT 0,
  AccessTimeid4 integer DEFAULT 0
);

-- Records

CREATE TABLE Checkinout (
  Logid INTEGER PRIMARY KEY AUTOINCREMENT,
  Userid varchar(20) NOT NULL,
  Checktime varchar(19) NOT NULL,
  Checktype integer DEFAULT 0,
  Sensorid integer,
  WorkType integer DEFAULT 0,
  AttFlag integer DEFAULT 0,
  OpenDoorFlag smallint DEFAULT 0,
  Checked smallint DEFAULT 0,
  Exported smallint DEFAULT 0,
  CONSTRAINT IX_Checkinout UNIQUE (Userid, Checktime)
);
CREATE INDEX IX_Checkinout_Checktime ON Checkinout (Checktime);
-- The record grid's order: the numeric id, the time, the key.
CREATE INDEX IX_Checkinout_Order ON Checkinout ((CAST(Userid AS REAL)), Checktime, Logid);

CREATE TABLE CheckLog (
  Logid INTEGER PRIMARY KEY AUTOINCREMENT,
  Userid varchar(20) NOT NULL,
  Checktime varchar(19),
  Checktype integer,
  Sensorid integer,
  worktype integer DEFAULT 0,
  attflag integer DEFAULT 0,
  OPFlag smallint,
  Whys varchar(250),
  OPname varchar(50),
  DTime varchar(19) DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))
);
CREATE INDEX IX_Userid ON CheckLog (Userid);

CREATE TABLE Status (
  Statusid integer NOT NULL PRIMARY KEY,
  StatusChar varchar(20),
  StatusText varchar(50)
);

CREATE TABLE WorkCode (
  workid varchar(20) NOT NULL PRIMARY KEY,
  workname varchar(20),
  Units integer DEFAULT 0,
  MinUnit double precision DEFAULT 1,
  SRControl integer DEFAULT 2,
  ISaddup smallint DEFAULT 1,
  IsTimes smallint DEFAULT 0
);

-- Scheduling

CREATE TABLE TimeTable (
  Timeid INTEGER PRIMARY KEY AUTOINCREMENT,
  Timename varchar(20),
  Intime varchar(5),
  Outtime varchar(5),
  Bintime varchar(5),
  Eintime varchar(5),
  Bouttime varchar(5),
  Eouttime varchar(5),
  Latetime integer DEFAULT 5,
  Leavetime integer DEFAULT 5,
  WorkDays double precision DEFAULT 1,
  Longtime integer DEFAULT 480,
  Mustin smallint DEFAULT 1,
  Mustout smallint DEFAULT 1,
  IsOvertime smallint DEFAULT 0,
  IsFreetime smallint DEFAULT 0
);

CREATE TABLE Schedule (
  Schid INTEGER PRIMARY KEY AUTOINCREMENT,
  Schname varchar(20) COLLATE NOCASE,
  Cycles integer DEFAULT 1,
  Units integer DEFAULT 0,
  IsDefault smallint DEFAULT 0
);

CREATE TABLE Schtime (
  Schid integer NOT NULL,
  BeginDay integer NOT NULL,
  Timeid integer NOT NULL
);
CREATE INDEX IX_Schtime ON Schtime (Schid, BeginDay);

CREATE TABLE Usershift (
  Userid varchar(20) NOT NULL,
  Schid integer NOT NULL,
  BeginDate varchar(10) NOT NULL,
  EndDate varchar(10) NOT NULL,
  CONSTRAINT PK_UserShift PRIMARY KEY (Userid, Schid, BeginDate, EndDate)
);

CREATE TABLE UserTempshift (
  Userid varchar(20) NOT NULL,
  Timeid integer NOT NULL,
  Workdate varchar(10) NOT NULL,
  Isovertime smallint DEFAULT 0,
  CONSTRAINT PK_UserTempShift PRIMARY KEY (Userid, Timeid, Workdate)
);

CREATE TABLE UserAutoClass (
  Lsh INTEGER PRIMARY KEY AUTOINCREMENT,
  Userid varchar(20) NOT NULL,
  Timeid integer NOT NULL,
  CONSTRAINT IX_UserAutoClass UNIQUE (Userid, Timeid)
);

CREATE TABLE Holiday (
  Holidayid INTEGER PRIMARY KEY AUTOINCREMENT,
  Name varchar(20),
  BDate varchar(19),
  Days integer DEFAULT 1
);

CREATE TABLE LeaveClass (
  Classid INTEGER PRIMARY KEY AUTOINCREMENT,
  Classname varchar(20),
  ViewColor integer DEFAULT 65535,
  Units integer DEFAULT 0,
  MinUnit double precision DEFAULT 1,
  SRControl integer DEFAULT 2,
  ISaddup smallint DEFAULT 1,
  IsTimes smallint DEFAULT 0,
  Showas varchar(10),
  IsLeave smallint DEFAULT 0
);

CREATE TABLE UserLeave (
  Lsh INTEGER PRIMARY KEY AUTOINCREMENT,
  Userid varchar(20) NOT NULL,
  BeginTime varchar(19) NOT NULL,
  EndTime varchar(19),
  LeaveClassid integer DEFAULT 0,
  Whys varchar(250),
  Checked smallint DEFAULT 0,
  CONSTRAINT IX_UserLeave UNIQUE (Userid, BeginTime)
);

-- Parameters

CREATE TABLE BasePara (
  Company varchar(100),
  contacts varchar(100),
  address varchar(255),
  country varchar(100),
  telephone varchar(100),
  faxnumber varchar(100),
  email varchar(100),
  website varchar(255),
  province varchar(100),
  companylogo BLOB,
  Workdaylong integer DEFAULT 480,
  Twoday integer DEFAULT 0,
  Noclockin smallint DEFAULT 0,
  Noclockout smallint DEFAULT 0,
  Latetime integer DEFAULT 60,
  Leavetime integer DEFAULT 60,
  Isovertime smallint DEFAULT 0,
  Overtime integer DEFAULT 60,
  IsovertimeIn smallint DEFAULT 0,
  OvertimeIn integer DEFAULT 60,
  DeductIn smallint DEFAULT 0,
  DeductOut smallint DEFAULT 0,
  MinWorkLong integer DEFAULT 10,
  MaxWorkLong integer DEFAULT 720,
  WOvertime double precision DEFAULT 1,
  HOvertime double precision DEFAULT 1,
  FOvertime double precision DEFAULT 1,
  RestDays integer DEFAULT 96,
  CustomField varchar(255) DEFAULT '',
  gw_leave1 double precision DEFAULT 24,
  gw_leave2 double precision DEFAULT 0,
  gw_leave3 double precision DEFAULT 0,
  gr_leave1 double precision DEFAULT 0,
  gr_leave2 double precision DEFAULT 24,
  gr_leave3 double precision DEFAULT 0,
  gh_leave1 double precision DEFAULT 0,
  gh_leave2 double precision DEFAULT 0,
  gh_leave3 double precision DEFAULT 24,
  databasever integer DEFAULT 1
);

CREATE TABLE Statitems (
  Itemname varchar(20) NOT NULL PRIMARY KEY,
  Units integer DEFAULT 0,
  MinUnit double precision DEFAULT 1,
  SRControl integer DEFAULT 2,
  ISaddup smallint DEFAULT 1,
  IsTimes smallint DEFAULT 0,
  Showas varchar(10)
);

-- Operators

CREATE TABLE OPGroup (
  OPGroupID INTEGER PRIMARY KEY AUTOINCREMENT,
  OPGroupName varchar(20) COLLATE NOCASE,
  OPGroupPower1 integer DEFAULT 0, OPGroupPower2 integer DEFAULT 0,
  OPGroupPower3 integer DEFAULT 0, OPGroupPower4 integer DEFAULT 0,
  OPGroupPower5 integer DEFAULT 0, OPGroupPower6 integer DEFAULT 0,
  OPGroupPower7 integer DEFAULT 0, OPGroupPower8 integer DEFAULT 0,
  OPGroupPower9 integer DEFAULT 0, OPGroupPower10 integer DEFAULT 0,
  OPGroupPower11 integer DEFAULT 0, OPGroupPower12 integer DEFAULT 0,
  OPGroupPower13 integer DEFAULT 0, OPGroupPower14 integer DEFAULT 0
);

CREATE TABLE OPinfo (
  OPid INTEGER PRIMARY KEY AUTOINCREMENT,
  OPName varchar(20) COLLATE NOCASE,
  OPPwd varchar(255),
  OPGroupID integer
);

CREATE TABLE OpDept (
  OPid integer NOT NULL,
  Deptid integer NOT NULL,
  CONSTRAINT IX_OpDept UNIQUE (OPid, Deptid)
);

CREATE TABLE OpClient (
  OPid integer NOT NULL,
  ClientNumber integer NOT NULL,
  CONSTRAINT IX_OpClient UNIQUE (OPid, ClientNumber)
);

CREATE TABLE OPLog (
  Logid INTEGER PRIMARY KEY AUTOINCREMENT,
  OPid integer,
  OPlog varchar(250),
  Optime varchar(19)
);
CREATE INDEX IX_OPLog_Optime ON OPLog (Optime);

-- Saved results

CREATE TABLE Z_MemRecord (
  uid varchar(20) NOT NULL,
  Checktime varchar(19) NOT NULL,
  Ucode varchar(20),
  Udept varchar(50),
  Uname varchar(50),
  Utype integer,
  Utypename varchar(20),
  Sensorid integer,
  Timename varchar(20),
  Disposeplan varchar(20),
  Errorshow varchar(20),
  Checked smallint DEFAULT 0,
  UAttFlag integer,
  UAttFlagName varchar(20),
  UWorktype integer,
  ULogid varchar(12),
  CONSTRAINT IX_Z_MemRecord UNIQUE (uid, Checktime)
);

CREATE TABLE Z_MemUClass (
  uid varchar(20) NOT NULL,
  Udate varchar(10) NOT NULL,
  TimeName varchar(20) NOT NULL,
  Ucode varchar(20),
  Udept varchar(50),
  Uname varchar(50),
  OnTime varchar(16), OffTime varchar(16),
  SOntime varchar(16), SOfftime varchar(16),
  EOntime varchar(16), EOfftime varchar(16),
  LateTime integer,
  EarlyTime integer,
  OnFlag smallint DEFAULT 0,
  OffFlag smallint DEFAULT 0,
  Workday double precision,
  WorkLong integer,
  AOntime varchar(19),
  AOfftime varchar(19),
  TLate varchar(8), TEarly varchar(8), TAdd varchar(8),
  IsNoIn smallint DEFAULT 0,
  IsNoOut smallint DEFAULT 0,
  IsNowork smallint DEFAULT 0,
  IsFreeTime smallint DEFAULT 0,
  IsOverTime smallint DEFAULT 0,
  Memo varchar(20),
  MemoTime varchar(8),
  AbnorFlag integer,
  AOntime2 varchar(8),
  AOfftime2 varchar(8),
  UWorktime varchar(8),
  UWorkname varchar(50),
  AWorktime varchar(8),
  Checked smallint DEFAULT 0,
  CONSTRAINT IX_Z_MemUClass UNIQUE (uid, Udate, TimeName)
);

CREATE TABLE Z_MemAbnor (
  uid varchar(20) NOT NULL,
  Begintime varchar(19) NOT NULL,
  Endtime varchar(19),
  Ucode varchar(20),
  Udept varchar(50),
  Uname varchar(50),
  Abnorshow varchar(20),
  Timelong varchar(20),
  Workday double precision,
  Worklong varchar(20),
  Remark varchar(250),
  CONSTRAINT IX_Z_MemAbnor UNIQUE (uid, Begintime)
);

CREATE TABLE MemStat (
  Lsh INTEGER PRIMARY KEY AUTOINCREMENT,
  Userid varchar(20) NOT NULL,
  Udept varchar(50) NOT NULL DEFAULT '',
  Uname varchar(50) NOT NULL DEFAULT '',
  Normal double precision NOT NULL DEFAULT 0,
  Actual double precision NOT NULL DEFAULT 0,
  Latetime double precision NOT NULL DEFAULT 0,
  Earlytime double precision NOT NULL DEFAULT 0,
  Absenttime double precision NOT NULL DEFAULT 0,
  Overtime double precision NOT NULL DEFAULT 0,
  Noin integer NOT NULL DEFAULT 0,
  Noout integer NOT NULL DEFAULT 0,
  Awaytime double precision NOT NULL DEFAULT 0,
  BLeave double precision NOT NULL DEFAULT 0,
  Leave double precision NOT NULL DEFAULT 0,
  Freeovertime double precision NOT NULL DEFAULT 0,
  Worktime double precision NOT NULL DEFAULT 0,
  Attrate double precision NOT NULL DEFAULT 0
);

-- Views

CREATE VIEW V_Record AS
SELECT Checkinout.Logid, Checkinout.Userid, Checkinout.CheckTime, Checkinout.CheckType, Checkinout.Sensorid, Checkinout.WorkType, Checkinout.AttFlag, Checkinout.Checked, Checkinout.Exported, Checkinout.OpenDoorFlag,
Userinfo.Name, Userinfo.Deptid, Userinfo.usercode, Userinfo.Duty, Dept.DeptName, FingerClient.Clientid, FingerClient.ClientName, FingerClient.deviceflag, Status.StatusID, Status.StatusChar, Status.StatusText
FROM (((Checkinout LEFT JOIN Userinfo ON Checkinout.Userid = Userinfo.Userid) LEFT JOIN Dept ON Userinfo.Deptid = Dept.Deptid)
LEFT JOIN FingerClient ON Checkinout.Sensorid = FingerClient.ClientNumber) LEFT JOIN Status ON Checkinout.CheckType = Status.StatusID;

CREATE VIEW V_UserClient AS
SELECT UserPower.Logid, UserPower.Userid, UserPower.ClientNumber, UserPower.PowerFlag, Userinfo.Name, Userinfo.Pwd, Userinfo.Cardnum, Userinfo.Deptid, Userinfo.UserFlag, Userinfo.MgFlag, Userinfo.Groupid, Userinfo.admingroupid
FROM UserPower LEFT JOIN Userinfo ON UserPower.Userid = Userinfo.Userid;

CREATE VIEW V_Class AS
SELECT Schedule.Schid, Schedule.Schname, Schedule.Cycles, Schedule.Units, Schtime.BeginDay, Schtime.Timeid,
TimeTable.Timename, TimeTable.Intime, TimeTable.Outtime, TimeTable.Bintime, TimeTable.Eintime, TimeTable.Bouttime, TimeTable.Eouttime,
TimeTable.Latetime, TimeTable.Leavetime, TimeTable.WorkDays, TimeTable.Longtime, TimeTable.Mustin, TimeTable.Mustout, TimeTable.IsFreetime, TimeTable.IsOvertime
FROM (Schtime LEFT JOIN Schedule ON Schtime.Schid = Schedule.Schid) LEFT JOIN TimeTable ON Schtime.Timeid = TimeTable.Timeid;

-- Starting rows: the company department (the default department 1), the administrators' group and
-- its operator. The operator's password is set by the program when the database is created.

INSERT INTO Dept (DeptName, SupDeptid) VALUES ('总公司', 0);

INSERT INTO OPGroup (OPGroupName, OPGroupPower1, OPGroupPower2, OPGroupPower3, OPGroupPower4, OPGroupPower5,
  OPGroupPower6, OPGroupPower7, OPGroupPower8, OPGroupPower9, OPGroupPower10, OPGroupPower11, OPGroupPower12,
  OPGroupPower13, OPGroupPower14)
VALUES ('admin', 65535, 65535, 0, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 0, 0, 65535, 65535);

INSERT INTO OPinfo (OPName, OPPwd, OPGroupID) VALUES ('admin', '', 1);

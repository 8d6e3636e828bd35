-- Zarn kiosk database: every table, its indexes and the rows a new machine
-- starts with. The kiosk and the uploader share this one file.
--
-- Conventions of every table:
--   dates           TEXT, ISO: "YYYY-MM-DD HH:MM:SS", date-only "YYYY-MM-DD"
--   money           INTEGER, cents
--   switches        INTEGER, 1 = on, 0 = off
--   counts, numbers INTEGER
--   codes, names    TEXT
-- Column names keep the spelling the programs use in their statements.
-- Some statements insert by position without a column list (RECONCILE_DT),
-- so no such table carries a column of ours beyond those the programs know.
--
-- Card numbers (13 to 19 digits) are kept masked to their first 6 and last 4
-- digits (TRANS_HEAD.ACC_NO and PAN_CARD, EVENT_LOG.ACC_NO); the one place
-- that keeps a whole one, for the batch sent to the image host, holds it
-- sealed with the site's card key (TRANS_HEAD.ACC_NO_SEALED). The account
-- table holds a card number as its keyed hash. The key lives outside the
-- database (INI [CARDKEY] KeyFile).

BEGIN TRANSACTION;

-- ---------------------------------------------------------------------------
-- Machine identity, switches and limits. Exactly one row; every reader takes
-- the first row without a condition.
CREATE TABLE SYSTEM_PARAM (
    MACH_ID            TEXT,     -- machine id: key of the machine's rows
    IP_ADDRESS         TEXT,
    BANK_CODE          TEXT,     -- clearing code of the bank that runs the machine
    BANK_NAME          TEXT,
    BRANCH_CODE        TEXT,
    BRANCH_NAME        TEXT,
    MACH_MODE          TEXT,
    PROGRAM_VER        INTEGER,  -- version text without its dots, e.g. 1.0.0 -> 100
    PROGRAM_DATE       TEXT,     -- date text of the installed version, stored as given
    BIN_CAP            INTEGER,  -- pocket capacity in cheques
    BIN_THRESHOLD      INTEGER,  -- a pocket above this count is full
    RETRACT_BIN        INTEGER,  -- the retract bin above this count is full
    RETRACT_THRESHOLD  INTEGER,
    CR_THRESHOLD       INTEGER,  -- card reader failures before it is reported
    JOURNAL_RETENTION  INTEGER,  -- days of journal the journal search covers
    KEEP_PERIOD        INTEGER,  -- days of cheque images the image search covers
    REENTER_AMT        INTEGER,  -- switch: amount re-entry after the cheques
    CHQ_IMAGE          INTEGER,  -- switch: print cheque image
    FRONT_CROSSING     INTEGER,  -- switch: scanner stamps the front crossing
    HKICL_ENDORSE      INTEGER,  -- switch: clearing-house endorsement line
    BANK_ENDORSE       INTEGER,  -- switch: bank endorsement line
    MI_KEEP_PERIOD     INTEGER,  -- days of management-information files
    SPLIT_DEP          INTEGER   -- switch: split deposit
);

-- ---------------------------------------------------------------------------
-- Customer time-outs in seconds, one row per code (100A..100K, 200A..200C).
CREATE TABLE SYSTEM_TIMER (
    MACH_ID     TEXT,
    TIMER_CODE  TEXT NOT NULL,
    TIMER_NAME  TEXT,
    TIMER_SEC   INTEGER,
    CONSTRAINT SYSTEM_TIMER_CODE UNIQUE (TIMER_CODE)
);

-- ---------------------------------------------------------------------------
-- Weekday cut-off times. Carried along when the machine id changes; the
-- cut-off in use comes from the INI file.
CREATE TABLE TIME_CUTOFF (
    MACH_ID         TEXT,
    DAY_WEEK        INTEGER,  -- 1 Sunday .. 7 Saturday
    NORMAL_CUTOFF   TEXT,     -- "HH:MM"
    WEEKEND_CUTOFF  TEXT      -- "HH:MM"
);

-- ---------------------------------------------------------------------------
-- One row per deposit transaction, keyed by machine, head id and date.
CREATE TABLE TRANS_HEAD (
    MACH_ID        TEXT NOT NULL,
    HEAD_ID        INTEGER NOT NULL,  -- per machine and date, from 1
    ATSN           INTEGER,           -- card host audit number
    DT             TEXT NOT NULL,     -- transaction date, "YYYY-MM-DD"
    TM             TEXT,              -- start date and time
    TRANS_NO       INTEGER,           -- number within the business date, 0 until the first cheque
    ACC_NO         TEXT,              -- account credited; a card number masked
    TTL_CHQ        INTEGER,           -- cheques accepted
    TTL_AMT        INTEGER,           -- total amount, cents
    TRANS_TYPE     TEXT,              -- "D" deposit to an account, "P" card payment
    ACC_TYPE       INTEGER,
    BUSS_DATE      TEXT,              -- business date, "YYYY-MM-DD"
    PAN_CARD       TEXT,              -- number of the card used; a card number masked
    REF_NO         TEXT,              -- customer reference
    CARD_ACCESS    INTEGER,           -- started with a card (0/1)
    CAS_PRINT      INTEGER,           -- receipt printed (0/1)
    FST_ACCEPT     INTEGER,
    FST_ATTEMPT    INTEGER,
    SND_ACCEPT     INTEGER,
    SND_ATTEMPT    INTEGER,
    TRD_ACCEPT     INTEGER,
    TRD_ATTEMPT    INTEGER,
    CARD_BIN       TEXT,
    CARD_ISSUE     TEXT,
    CARD_PINRETRY  TEXT,
    CARD_EXP       TEXT,
    CARD_DDATA     TEXT,              -- never kept: track data stays in memory
    JOX_SENT       INTEGER,           -- 0 no images, -1 queued for the image host, 1 acknowledged
    NAR1           TEXT,              -- narrative from the card host
    END_TM         TEXT,              -- end date and time
    ACC_NO_SEALED  TEXT,              -- a card number credited, sealed with the site's card key
    PRIMARY KEY (MACH_ID, HEAD_ID, DT)
);
-- The reports walk a period's deposits in time order and join their events
-- and cheques from this index alone.
CREATE INDEX TRANS_HEAD_TM        ON TRANS_HEAD (MACH_ID, TM, HEAD_ID, DT, TRANS_NO, TTL_CHQ);
-- The reconciliation totals and the statistics count a deposit by its close.
CREATE INDEX TRANS_HEAD_END_TM    ON TRANS_HEAD (MACH_ID, END_TM);
CREATE INDEX TRANS_HEAD_BUSS_DATE ON TRANS_HEAD (MACH_ID, BUSS_DATE, TRANS_NO);
CREATE INDEX TRANS_HEAD_TRANS_NO  ON TRANS_HEAD (MACH_ID, DT, TRANS_NO);
CREATE INDEX TRANS_HEAD_ACC_NO    ON TRANS_HEAD (ACC_NO);
CREATE INDEX TRANS_HEAD_REF_NO    ON TRANS_HEAD (REF_NO);
CREATE INDEX TRANS_HEAD_JOX_SENT  ON TRANS_HEAD (JOX_SENT, TM);
-- A deposit by its key with its time and number, from the index alone: the
-- reports over a long period find the deposits of the events they read first.
CREATE INDEX TRANS_HEAD_DEPOSIT   ON TRANS_HEAD (MACH_ID, DT, HEAD_ID, TM, TRANS_NO);

-- ---------------------------------------------------------------------------
-- One row per accepted cheque; belongs to its deposit by the deposit's key
-- (MACH_ID, HEAD_ID, DT). TRANS_NO starts again at each business date while
-- DT is the calendar date, so (DT, TRANS_NO) can name two deposits.
CREATE TABLE TRANS_DET (
    MACH_ID          TEXT,
    TRANS_NO         INTEGER,
    DT               TEXT,     -- transaction date, "YYYY-MM-DD"
    SORTER_GROUP     TEXT,
    SEQ_NO           INTEGER,  -- cheque sequence number
    BIN_NO           INTEGER,  -- pocket the cheque went to
    BIN_SEQ_NO       INTEGER,
    FRONT            TEXT,     -- front image, relative to the cheque image folder
    REAR             TEXT,     -- rear image, relative to the cheque image folder
    CHQ_NO           TEXT,
    CHQ_BANK         TEXT,
    CHQ_BRANCH       TEXT,
    CHQ_ACC          TEXT,
    CHQ_CHECK_DIGIT  TEXT,
    CHQ_TRX_CD       TEXT,
    MICR             TEXT,     -- code line as read, "?" for an unreadable character
    CHQ_TYPE         TEXT,
    CHQ_AMT          INTEGER,  -- cheque amount in cents; not filled by the kiosk
    HEAD_ID          INTEGER   -- the deposit's; NULL: an old row of no single deposit
);
CREATE INDEX TRANS_DET_DEPOSIT ON TRANS_DET (MACH_ID, DT, HEAD_ID);
-- The few cheques whose code line was not read whole, for the statistics.
CREATE INDEX TRANS_DET_UNREAD_MICR ON TRANS_DET (MACH_ID, DT, HEAD_ID) WHERE INSTR(MICR, '?') > 0;

-- ---------------------------------------------------------------------------
-- Every notable machine event: numbered exceptions and transaction markers.
CREATE TABLE EVENT_LOG (
    LOG_DT      TEXT,     -- date of the event, "YYYY-MM-DD"
    LOG_TM      TEXT,     -- date and time of the event
    MACH_ID     TEXT,
    HEAD_ID     INTEGER,  -- the deposit's head id for a "T" event, else 0
    DT          TEXT,     -- the deposit's date for a "T" event, else NULL
    SEVE_LEVEL  TEXT,     -- "T", "H", "S" or "I"
    EXCEP_CODE  TEXT,     -- four-digit code, or a marker ("1", "13", "16", "990", "999")
    ACC_NO      TEXT,
    CHQ_ID      TEXT,
    EVENT       TEXT
);
CREATE INDEX EVENT_LOG_TM      ON EVENT_LOG (MACH_ID, LOG_TM);
CREATE INDEX EVENT_LOG_DT      ON EVENT_LOG (LOG_DT);
-- A deposit's events by date first, so that deposits read in time order find
-- theirs side by side; in the order the deposit's exception code is chosen
-- (the time, then the row id that every index ends with), with the code, so
-- that a report listing thousands of deposits finds each one's code from the
-- index alone.
CREATE INDEX EVENT_LOG_DEPOSIT ON EVENT_LOG (MACH_ID, DT, HEAD_ID, SEVE_LEVEL, LOG_TM, EXCEP_CODE);
-- The machine's events of some codes over a period, from the index alone;
-- the machine first, so that a code and a machine together find them.
CREATE INDEX EVENT_LOG_CODE    ON EVENT_LOG (MACH_ID, EXCEP_CODE, LOG_TM);
-- The reports count the codes of a period's deposits from the index alone.
CREATE INDEX EVENT_LOG_DEPOSIT_CODE ON EVENT_LOG (MACH_ID, DT, HEAD_ID, EXCEP_CODE);
-- The deposits that had an event of some codes, from the index alone and in
-- the order of TRANS_HEAD_DEPOSIT: over a long period there are far fewer of
-- these events than deposits.
CREATE INDEX EVENT_LOG_CODE_DEPOSIT ON EVENT_LOG (MACH_ID, EXCEP_CODE, DT, HEAD_ID);

-- ---------------------------------------------------------------------------
-- Exception and host reject codes with their descriptions; read only.
CREATE TABLE ERR_EXCEPTION (
    EXCEP_CODE  TEXT PRIMARY KEY,
    EXCEP_DESC  TEXT,
    SCREEN_NO   TEXT      -- reject screen of a host reject code, "M01".."M07"
);

-- ---------------------------------------------------------------------------
-- Cheque pockets: 0 = retract bin, 1..4 = sorting pockets.
CREATE TABLE CHQBIN (
    BIN_NO    INTEGER PRIMARY KEY,
    CHQ_NO    INTEGER DEFAULT 0,   -- cheques in it since it was last emptied
    BIN_FULL  INTEGER DEFAULT 0,   -- marked full (0/1)
    MACH_ID   TEXT
);

-- ---------------------------------------------------------------------------
-- Card ranges accepted for credit cards, from the card host's parameters.
CREATE TABLE BIN (
    BANK_CODE        TEXT,
    CARD_IDENTIFIER  TEXT,     -- leading digits of the card number
    ACC_IDENTIFIER   INTEGER
);
CREATE INDEX BIN_CARD_IDENTIFIER ON BIN (CARD_IDENTIFIER);

-- ---------------------------------------------------------------------------
-- Persistent counters by name.
CREATE TABLE KEYSEQ (
    SEQ_KEY   TEXT PRIMARY KEY,
    NEXT_SEQ  INTEGER
);

-- ---------------------------------------------------------------------------
-- Named values shared by the kiosk and the uploader; one row per name.
CREATE TABLE TEMP_TABLE (
    VAR_NM     TEXT PRIMARY KEY,
    VAR_VALUE  TEXT
);

-- ---------------------------------------------------------------------------
-- Public holidays, one row per date.
CREATE TABLE HOLIDAY (
    pHolidayDate  TEXT PRIMARY KEY   -- "YYYY-MM-DD"
);

-- ---------------------------------------------------------------------------
-- Accounts and credit cards from the bank's account information files.
-- Full files insert without looking, so a number is not unique here.
CREATE TABLE ACCNUMBER (
    ACCNUMBER       TEXT,   -- account number, or a card number's keyed hash
    NAME            TEXT,   -- holder name
    COUNTRY         TEXT,   -- "TH" for residents; empty for cards
    ACCOFFICERCODE  TEXT,
    LASTUPDATE      TEXT,   -- as delivered in the file
    TRANXFLAG       TEXT    -- "D" closed or deleted
);
CREATE INDEX ACCNUMBER_NUMBER ON ACCNUMBER (ACCNUMBER);

-- ---------------------------------------------------------------------------
-- The site's card key as this database knows it: the key's check value (a
-- keyed hash of a fixed text under a key derived from it, which tells nothing
-- of the key). Start-up refuses a key file whose key does not give it. One
-- row: the site tool writes it, and on a database that has none the first
-- start whose key opens the sealed card numbers.
CREATE TABLE CARD_KEY (
    CHECK_VALUE  TEXT NOT NULL
);

-- ---------------------------------------------------------------------------
-- Customer reference rules of receiving accounts.
CREATE TABLE ACC_CHECK_GEN (
    ACCOUNT_NO  TEXT PRIMARY KEY,
    LEN_REF     INTEGER,  -- length of the rule
    TYPE_REF    INTEGER,  -- 1 digits and blanks, 2 letters and blanks, other: anything not blank
    CON_REF     INTEGER   -- 1 exactly, 2 at least, 3 at most LEN_REF; other: no length rule
);

-- ---------------------------------------------------------------------------
-- Valid cheque type codes of the code line.
CREATE TABLE CHEQUE_TYPE (
    CODE  TEXT PRIMARY KEY
);

-- ---------------------------------------------------------------------------
-- Banks and branches that may appear on a cheque, from the image host's
-- bank and branch file.
CREATE TABLE BANK_BRANCH (
    BANK_NO      TEXT,   -- three digits
    BRANCH_NO    TEXT,
    CURRENCY_CD  TEXT
);
CREATE INDEX BANK_BRANCH_BANK_NO ON BANK_BRANCH (BANK_NO);

-- ---------------------------------------------------------------------------
-- Cheque transaction codes, from the image host's transaction code file.
CREATE TABLE CHQ_TRANS_CODE (
    TRANS_CD     TEXT,
    CURRENCY_CD  TEXT
);

-- ---------------------------------------------------------------------------
-- Advertisement sequence: fifteen positions; SCREEN_NO '00' ends it.
CREATE TABLE PROMO_SEQ (
    MACH_ID     TEXT,
    "INDEX"     INTEGER NOT NULL,  -- position 1..15
    SCREEN_NO   TEXT,              -- two digits
    PROMO_PATH  TEXT,              -- file name in the advertisement folder
    CONSTRAINT PROMO_SEQ_INDEX UNIQUE ("INDEX")
);

-- ---------------------------------------------------------------------------
-- Reconciliation and cut-off points; the newest by CONCILE_TM starts every
-- report period. Written by position: keep the column order.
CREATE TABLE RECONCILE_DT (
    MACH_ID     TEXT,
    CUTOFF_DT   TEXT,   -- date and time from which the point counts
    CONCILE_TM  TEXT,   -- date and time the point was recorded
    CUTOFF      TEXT    -- "N" reconciliation point, "Y" cut-off point
);
CREATE INDEX RECONCILE_DT_CONCILE_TM ON RECONCILE_DT (CONCILE_TM);
CREATE INDEX RECONCILE_DT_CUTOFF_DT  ON RECONCILE_DT (CUTOFF_DT);

-- ---------------------------------------------------------------------------
-- Upload queue between the kiosk and the uploader. Position 0 is the
-- control row; deposits count from 1.
CREATE TABLE MSGQUEUE (
    ENTRY_DT        TEXT,     -- when queued (date and time)
    ENTRY_TM        TEXT,     -- when queued (date and time)
    DATA            TEXT,     -- file to upload, or the control command
    SESSION_ID      TEXT,     -- the deposit's batch key, "999" for the control row
    QUEUE_POS       INTEGER,
    PROCESS_DT      TEXT,     -- when the uploader answered (date and time)
    PROCESS_TM      TEXT,     -- when the uploader answered (date and time)
    PROCESS_STATUS  TEXT,     -- the uploader's answer
    PROCESS_IND     TEXT      -- NULL queued, "KV" answered, "DQ" taken by the kiosk
);
CREATE INDEX MSGQUEUE_POS      ON MSGQUEUE (QUEUE_POS);
CREATE INDEX MSGQUEUE_ANSWERED ON MSGQUEUE (PROCESS_IND, PROCESS_DT, PROCESS_TM);

-- ---------------------------------------------------------------------------
-- Copy of every upload queue row; never emptied.
CREATE TABLE MSGQUEUE_BAK (
    ENTRY_DT        TEXT,
    ENTRY_TM        TEXT,
    DATA            TEXT,
    SESSION_ID      TEXT,
    QUEUE_POS       INTEGER,
    PROCESS_DT      TEXT,
    PROCESS_TM      TEXT,
    PROCESS_STATUS  TEXT,
    PROCESS_IND     TEXT
);
CREATE INDEX MSGQUEUE_BAK_POS ON MSGQUEUE_BAK (QUEUE_POS);


-- ===========================================================================
-- Rows of a new machine.
-- ===========================================================================

INSERT INTO SYSTEM_PARAM (
    MACH_ID, IP_ADDRESS, BANK_CODE, BANK_NAME, BRANCH_CODE, BRANCH_NAME,
    MACH_MODE, PROGRAM_VER, PROGRAM_DATE, BIN_CAP, BIN_THRESHOLD,
    RETRACT_BIN, RETRACT_THRESHOLD, CR_THRESHOLD, JOURNAL_RETENTION,
    KEEP_PERIOD, REENTER_AMT, CHQ_IMAGE, FRONT_CROSSING, HKICL_ENDORSE,
    BANK_ENDORSE, MI_KEEP_PERIOD, SPLIT_DEP)
VALUES (
    '0001', '127.0.0.1', '024', 'Kelv Bank', '001', 'Demo Branch',
    'DEMO', 100, '2026-03-01', 600, 500,
    50, 40, 3, 90,
    30, 1, 1, 1, 0,
    1, 90, 0);

INSERT INTO SYSTEM_TIMER (MACH_ID, TIMER_CODE, TIMER_NAME, TIMER_SEC) VALUES
    ('0001', '100A', 'Card result screens',                 10),
    ('0001', '100B', 'Cheque insertion',                    30),
    ('0001', '100C', 'Remove cheque from output slot',      15),
    ('0001', '100D', 'Remove cheque from feeder',            5),
    ('0001', '100E', 'Amount and reference entry',          30),
    ('0001', '100F', 'Account or card number entry',        30),
    ('0001', '100G', 'Account choice',                      20),
    ('0001', '100H', 'Secondary account choice',            20),
    ('0001', '100I', 'Print choice and fault screens',      20),
    ('0001', '100J', 'Next business date notices',          15),
    ('0001', '100K', 'Customer messages',                   10),
    ('0001', '200A', 'Welcome screen before advertisements', 20),
    ('0001', '200B', 'Advertisement picture',               10),
    ('0001', '200C', 'End of transaction check',             5);

INSERT INTO TIME_CUTOFF (MACH_ID, DAY_WEEK, NORMAL_CUTOFF, WEEKEND_CUTOFF) VALUES
    ('0001', 1, '17:00', '12:00'),
    ('0001', 2, '17:00', '12:00'),
    ('0001', 3, '17:00', '12:00'),
    ('0001', 4, '17:00', '12:00'),
    ('0001', 5, '17:00', '12:00'),
    ('0001', 6, '17:00', '12:00'),
    ('0001', 7, '17:00', '12:00');

-- Retract bin and the four sorting pockets, all empty.
INSERT INTO CHQBIN (BIN_NO, CHQ_NO, BIN_FULL, MACH_ID) VALUES
    (0, 0, 0, '0001'),
    (1, 0, 0, '0001'),
    (2, 0, 0, '0001'),
    (3, 0, 0, '0001'),
    (4, 0, 0, '0001');

-- TRANS_NO restarts at 1 on each business date. SEQ_NO 0 lets the sorter
-- group's seed decide where cheque numbering starts. ATSN is the offline
-- count-down, from 0. The queue positions start at 1 (0 is the control row).
INSERT INTO KEYSEQ (SEQ_KEY, NEXT_SEQ) VALUES
    ('TRANS_NO',  1),
    ('SEQ_NO',    0),
    ('ATSN',      0),
    ('QUEUE_POS', 1),
    ('MSGQUEUE',  1);

-- Fifteen empty advertisement positions; a supervisor or the card host's
-- parameters fill them.
INSERT INTO PROMO_SEQ (MACH_ID, "INDEX", SCREEN_NO, PROMO_PATH) VALUES
    ('0001',  1, '00', ''),
    ('0001',  2, '00', ''),
    ('0001',  3, '00', ''),
    ('0001',  4, '00', ''),
    ('0001',  5, '00', ''),
    ('0001',  6, '00', ''),
    ('0001',  7, '00', ''),
    ('0001',  8, '00', ''),
    ('0001',  9, '00', ''),
    ('0001', 10, '00', ''),
    ('0001', 11, '00', ''),
    ('0001', 12, '00', ''),
    ('0001', 13, '00', ''),
    ('0001', 14, '00', ''),
    ('0001', 15, '00', '');

-- Two-digit cheque types of the code line.
INSERT INTO CHEQUE_TYPE (CODE) VALUES
    ('01'),   -- personal cheque
    ('02'),   -- company cheque
    ('03'),   -- cashier's cheque
    ('04'),   -- gift cheque
    ('05');   -- draft

-- Exception codes. A description goes into the journal after the code
-- (wrapped at 42 columns), and into report lines.
INSERT INTO ERR_EXCEPTION (EXCEP_CODE, EXCEP_DESC, SCREEN_NO) VALUES
    -- answers of the image host to the end-of-day statistics upload
    ('0007', 'VellChequeMarkPath or TempReconPath is not set in Server config file.', NULL),
    ('0008', 'Deletion of VellChequeMarkPath failed.', NULL),
    ('0009', 'Deletion of TempReconPath failed.', NULL),
    ('0010', 'Copying TempReconPath to VellChequeMarkPath failed.', NULL),
    -- program stop
    ('999',  'Program or machine stopped', NULL),
    ('2302', 'Deposit interrupted by a restart, closed at start-up', NULL),
    -- card and card reader
    ('2002', 'Card read error', NULL),
    ('2005', 'Invalid stripe format', NULL),
    ('2007', 'Invalid stripe format', NULL),
    ('2008', 'Expired card inserted', NULL),
    ('2024', 'Card jammed in card reader', NULL),
    ('2038', 'Supervisor card entered', NULL),
    ('2041', 'Card captured', NULL),
    ('2042', 'Card reader failure', NULL),
    ('2054', 'Card retained, not taken in time', NULL),
    ('2057', 'Card jammed in card reader', NULL),
    ('2058', 'Card reader recovered', NULL),
    ('2093', 'Card reader failure limit reached', NULL),
    ('2113', 'Card retained', NULL),
    ('2127', 'Invalid bank card', NULL),
    ('2128', 'Customer card retained, not taken in time', NULL),
    -- customer actions and time-outs
    ('2010', 'Transaction cancelled by customer', NULL),
    ('2130', 'Deposit timed out', NULL),
    ('2131', 'Deposit timed out', NULL),
    ('2132', 'Further transaction offer not answered', NULL),
    ('2141', 'Account choice not answered', NULL),
    ('2142', 'Print choice not answered', NULL),
    ('2268', 'Next business date notice not answered', NULL),
    ('2269', 'Cheques not inserted in time', NULL),
    ('2270', 'Amount not keyed in', NULL),
    ('2271', 'Reference not keyed in', NULL),
    ('2272', 'Account or card number not keyed in', NULL),
    ('2273', 'No-receipt notice not answered', NULL),
    ('2274', 'Re-entered amount not given', NULL),
    ('2275', 'Retry prompt not answered', NULL),
    ('2277', 'Returned cheques not taken, deposit kept', NULL),
    ('2278', 'Returned cheques not taken, deposit cancelled', NULL),
    ('2279', 'Cheques not re-inserted', NULL),
    ('2295', 'Add-reference prompt not answered', NULL),
    ('2301', 'Payment reference not keyed in', NULL),
    -- engine and hosts
    ('2011', 'Recovered, back in service', NULL),
    ('2037', 'Application started', NULL),
    ('2039', 'Application restarted', NULL),
    ('2116', 'No reply from card host', NULL),
    ('2211', 'Machine out of service', NULL),
    ('2259', 'Certificate expires within 90 days', NULL),
    ('2287', 'Bank and branch file failed its check', NULL),
    ('2288', 'Transaction code file failed its check', NULL),
    ('2289', 'Sorter group file failed its check', NULL),
    ('2293', 'Image upload failed', NULL),
    ('2296', 'Cut-off handling failed, out of service', NULL),
    ('2297', 'Card host cut-off date moved on', NULL),
    ('2298', 'Parameter file download failed', NULL),
    ('2299', 'Image upload refused by host', NULL),
    -- receipt printer
    ('2022', 'Receipt printer failure', NULL),
    ('2047', 'Receipt printer paper end', NULL),
    ('2118', 'Receipt printer paper near end', NULL),
    -- cheque scanner and pockets
    ('2125', 'All cheque pockets full', NULL),
    ('2136', 'Cheque scanner failure', NULL),
    ('2156', 'Cheque jammed during transaction', NULL),
    ('2160', 'Cheque jammed', NULL),
    ('2228', 'Cheque scanner hardware failure', NULL),
    ('2229', 'Cheque scanner hardware failure', NULL),
    ('2230', 'Pocket 1 full', NULL),
    ('2231', 'Pocket 2 full', NULL),
    ('2232', 'Pocket 3 full', NULL),
    ('2233', 'Pocket 4 full', NULL),
    ('2245', 'Cheque retract bin full', NULL),
    ('2247', 'Cheque flushed to end of track', NULL),
    ('2249', 'Cheque flushed to retract box', NULL),
    ('2251', 'Cheque scanner failure', NULL),
    ('2263', 'Sorter failure', NULL),
    ('2264', 'Cheque scanner hardware failure', NULL),
    ('2265', 'Endorsement stamp failure', NULL),
    ('2266', 'Endorsement printer failure', NULL),
    ('2267', 'Output slot failure', NULL),
    ('2280', 'Scanner 24 V supply missing', NULL),
    ('2281', 'Scanner 24 V supply restored', NULL),
    ('2285', 'Endorsement stamp failure', NULL),
    ('2286', 'Endorsement printer failure', NULL),
    ('2291', 'Cheque scanner hardware failure', NULL),
    ('2294', 'Cheque images not received', NULL),
    -- card host reject codes and the reject screen each one shows
    ('3025', 'Transaction rejected by card host', 'M01'),
    ('3026', 'Transaction rejected by card host', 'M01'),
    ('3030', 'Transaction rejected by card host', 'M01'),
    ('3051', 'Annual card fee overdue', 'M02'),
    ('3054', 'Hot card', 'M03'),
    ('3055', 'Card expired', 'M04'),
    ('3057', 'Irregular account', 'M05'),
    ('3058', 'Irregular card', 'M06'),
    ('3061', 'Transaction exceeds limit', 'M07'),
    ('3074', 'Audit number out of sequence, sent again', 'M01'),
    ('3081', 'Transaction rejected by card host', 'M01');

COMMIT;

PRAGMA user_version = 8;

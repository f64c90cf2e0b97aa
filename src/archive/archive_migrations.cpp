#include "archive/archive_migrations.h"

namespace vorpanel::archive {

const std::vector<Migration>& archiveMigrations() {
    static const std::vector<Migration> migrations = {
        {1,
         {
             // A download of the FST memory, or one capture of IV printouts.
             "CREATE TABLE downloads ("
             " id TEXT PRIMARY KEY,"
             " grammar TEXT NOT NULL,"
             " started_at TEXT NOT NULL,"
             " ended_at TEXT,"
             " port TEXT, device TEXT, mode TEXT,"
             " serial INTEGER, protocol TEXT,"
             " tests_total INTEGER NOT NULL,"
             " records_received INTEGER NOT NULL,"
             " complete INTEGER NOT NULL)",
             // One row per test; test_key is the received date and time as numbers, so
             // tests without a valid date have an identity too.
             "CREATE TABLE tests ("
             " grammar TEXT NOT NULL,"
             " serial INTEGER NOT NULL,"
             " test_number INTEGER NOT NULL,"
             " record_kind INTEGER NOT NULL,"
             " test_key TEXT NOT NULL,"
             " test_time TEXT,"
             " download TEXT NOT NULL,"
             " position INTEGER NOT NULL,"
             " archived_at TEXT NOT NULL,"
             " test_type TEXT, result DOUBLE PRECISION,"
             " protocol TEXT, test_status TEXT, result_text TEXT,"
             " tests_count INTEGER, column3 INTEGER, tests_total INTEGER, records_received "
             "INTEGER,"
             " version TEXT, subject_id TEXT, operator_id TEXT, test_place TEXT,"
             " witness TEXT, other TEXT, error_text TEXT,"
             " temperature INTEGER, error_temperature INTEGER,"
             " calibration_value DOUBLE PRECISION, blank_value DOUBLE PRECISION,"
             " breath_volume DOUBLE PRECISION, breath_time DOUBLE PRECISION,"
             " header_value DOUBLE PRECISION,"
             " calibration_time TEXT, calibration_key TEXT,"
             " blank_time TEXT, blank_key TEXT,"
             " PRIMARY KEY (grammar, serial, test_number, record_kind, test_key))",
             // Every test a download saw, new or not.
             "CREATE TABLE download_tests ("
             " download TEXT NOT NULL,"
             " position INTEGER NOT NULL,"
             " grammar TEXT NOT NULL,"
             " serial INTEGER NOT NULL,"
             " test_number INTEGER NOT NULL,"
             " record_kind INTEGER NOT NULL,"
             " test_key TEXT NOT NULL,"
             " PRIMARY KEY (download, position))",
             "CREATE TABLE raw_chunks ("
             " capture TEXT NOT NULL,"
             " sequence BIGINT NOT NULL,"
             " received_at TEXT NOT NULL,"
             " mode TEXT, port TEXT,"
             " bytes BYTEA NOT NULL,"
             " PRIMARY KEY (capture, sequence))",
         }},
        {2,
         {
             "CREATE INDEX tests_by_time ON tests (test_time)",
             "CREATE INDEX tests_by_serial ON tests (serial, test_time)",
             "CREATE INDEX tests_by_download ON tests (download)",
         }},
        {3,
         {
             // One run of the console: ended_at stays NULL when it did not end normally
             // (killed, crashed, power lost), which is how a later start finds a session
             // to restore from its raw chunks.
             "CREATE TABLE sessions ("
             " id TEXT PRIMARY KEY,"
             " started_at TEXT NOT NULL,"
             " ended_at TEXT,"
             " host TEXT, program TEXT)",
             "ALTER TABLE raw_chunks ADD COLUMN session TEXT",
             "ALTER TABLE downloads ADD COLUMN session TEXT",
             // The capture (one activation of a link) whose chunks hold the download's bytes.
             "ALTER TABLE downloads ADD COLUMN capture TEXT",
             "CREATE INDEX raw_chunks_by_session ON raw_chunks (session, received_at)",
         }},
    };
    return migrations;
}

} // namespace vorpanel::archive

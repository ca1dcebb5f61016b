#pragma once

// A SQLite file the benchmarks that measure themselves against SQLite fill
// with the survey's rows and query: the table made and a transaction begun
// at the start, rows put in by one statement, the statements prepared
// finalized with the file.
//
//     TSqliteBench db(path, "CREATE TABLE data(a TEXT, b REAL);", "INSERT INTO data VALUES(?, ?)");
//     sqlite3_bind_double(db.Insert(), 2, 1.5); ...; db.Inserted();   // per row
//     db.Commit();
//     sqlite3_stmt* groupBy = db.Prepare("SELECT a, sum(b) FROM data GROUP BY a");
#include <stdexcept>
#include <vector>

#include <QFile>
#include <QString>

#include <sqlite3.h>

class TSqliteBench
{
public:
    TSqliteBench(const QString& path, const char* schema, const char* insert)
    {
        Check(sqlite3_open(QFile::encodeName(path).constData(), &m_db));
        Check(sqlite3_exec(m_db, schema, nullptr, nullptr, nullptr));
        Check(sqlite3_exec(m_db, "BEGIN;", nullptr, nullptr, nullptr));
        m_insert = Prepare(insert);
    }
    // A file made before, opened to be queried (no Insert).
    explicit TSqliteBench(const QString& path)
    {
        Check(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr));
    }
    ~TSqliteBench()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    TSqliteBench(const TSqliteBench&) = delete;
    TSqliteBench& operator=(const TSqliteBench&) = delete;

    // The statement a row goes in by: bind its values, then Inserted.
    sqlite3_stmt* Insert() { return m_insert; }
    void Inserted()
    {
        Check(sqlite3_step(m_insert));
        sqlite3_reset(m_insert);
    }
    void Commit() { Check(sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr)); }
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        Check(sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr));
        m_statements.push_back(statement);
        return statement;
    }
    // Raises with SQLite's message when Rc is a failure.
    void Check(int rc) const
    {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

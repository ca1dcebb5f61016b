#pragma once

#include <memory>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/store/BinaryDataSet.h"

// A temporary folder with helpers to build and inspect table files.
class TableFileTest : public testing::Test
{
protected:
    QString path(const QString& name = QStringLiteral("t.bds")) const { return m_dir.filePath(name); }

    static QByteArray ReadBytes(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    static void WriteBytes(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static void AppendBytes(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    }

    // The names of the files in the folder.
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // A new table at path() with the given (name, type, size) fields.
    std::unique_ptr<TBinaryDataSet> Create(
        std::initializer_list<std::tuple<const char*, int, int>> fields, bool withRecNo = false,
        const QString& file = QString())
    {
        auto ds = std::make_unique<TBinaryDataSet>(nullptr, withRecNo);
        ds->FileName = file.isEmpty() ? path() : file;
        for (const auto& [name, type, size] : fields)
            ds->AddFieldDef(QString::fromUtf8(name), type, size);
        ds->CreateTable();
        return ds;
    }

    // Appends one record with the given values, field by field from field 1.
    static void AppendRecord(TBinaryDataSet& ds, const QVariantList& values)
    {
        ds.Append();
        int field = ds.WithRecNo() ? 2 : 1;
        for (const QVariant& v : values)
            ds.SetValue(field++, v);
        ds.Post();
    }

    QTemporaryDir m_dir;
};

inline QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The message of what f raises; "<no error>" when it raises nothing.
template <typename F>
QString ErrorOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no error>");
}

#pragma once

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class KIVCheckListBox;
class MxDBTable;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TfrmRecords;
struct TSortInfo;

// The sort page: the table's sort hierarchy as a check list (checked
// columns are sorted by, in list order), the direction, the index option
// and the range of records.
class TfrmSort : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmSort(QWidget* parent, TSortInfo& request);

    // Fills the request and stores the hierarchy; raises (keeping the
    // dialog open) when To is below From.
    void Apply() override;
    void MoveUp();
    void MoveDown();
    // "&Group": the stored hierarchy by level, all unchecked.
    void Group();

    KIVCheckListBox* SortList() const { return m_list; }
    QPushButton* GroupButton() const { return m_group; }
    QRadioButton* AscendingButton() const { return m_ascending; }
    QRadioButton* DescendingButton() const { return m_descending; }
    QCheckBox* IndexBox() const { return m_index; }
    TfrmRecords* RangeFrame() const { return m_range; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(const QList<class MxDBColumn*>& columns);
    void Renumber();
    void ClickRule();
    void Exchange(int row, int other);

    TSortInfo& m_request;
    MxDBTable& m_table;
    bool m_ctrlDown = false;
    bool m_filling = false;
    KIVCheckListBox* m_list;
    QPushButton* m_up;
    QPushButton* m_down;
    QPushButton* m_group;
    QRadioButton* m_ascending;
    QRadioButton* m_descending;
    QCheckBox* m_index;
    TfrmRecords* m_range;
};

// The table's "Display" page: the visible columns and, for a table
// without key, the columns of each sample level.
class TfrmTableDisplayFrame : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmTableDisplayFrame(QWidget* parent, MxDBTable& table);

    void Apply() override;
    // Secondary to primary level.
    void MoveUp();
    // Primary to secondary level.
    void MoveDown();
    void PrimaryClicked();
    void SecondaryClicked();

    KIVCheckListBox* VisibleList() const { return m_visible; }
    KIVCheckListBox* PrimaryList() const { return m_primary; }
    QListWidget* SecondaryList() const { return m_secondary; }
    QPushButton* UpButton() const { return m_up; }
    QPushButton* DownButton() const { return m_down; }

private:
    MxDBTable& m_table;
    KIVCheckListBox* m_visible;
    KIVCheckListBox* m_primary;
    QListWidget* m_secondary;
    QPushButton* m_up;
    QPushButton* m_down;
};

// The table's "File Information" page: its file, with size, time and
// record count; another file may be chosen.
class TfrmTableFileInfoFrame : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmTableFileInfoFrame(QWidget* parent, MxDBTable& table);

    // Rebinds the table to the file; refuses another table's file (Check
    // too) and a file the store cannot use, leaving the table on its old
    // file.
    void Check() override;
    void Apply() override;
    // "···": the file prompt.
    void ChangeFile();

    QLineEdit* FileNameEdit() const { return m_fileName; }
    QLabel* SizeLabel() const { return m_size; }
    QLabel* ModifiedLabel() const { return m_modified; }
    QLabel* RecordsLabel() const { return m_records; }

private:
    void UpdateInfo();

    MxDBTable& m_table;
    QLineEdit* m_fileName;
    QLabel* m_size;
    QLabel* m_modified;
    QLabel* m_records;
};

// The sort page in a dialog with that caption; true on OK.
bool ShowSortPage(MxDBTable& table, TSortInfo& request, const QString& caption);

// Registers the table's "Display" and "File Information" pages and the
// sort page of the table seam.
void InstallTablePages();

#pragma once

#include <QDialog>

class QLabel;

// The about box: title, version and build date of the program.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblBuildDate = nullptr;
};

#include <QApplication>
#include <QMainWindow>

#include "core/files/RecentFiles.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Trabex tells the user when its INI file cannot be read or written.
    TRecentFileList::SetDefaultErrors(IniErrors::Raise);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Trabex"));
    window.show();
    return app.exec();
}

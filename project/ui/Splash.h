#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

// The splash window of the start: title, version and build date.  It frees
// itself when FadeOutTimer fires.
class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    TfrmSplash();

    // Starts FadeOutTimer (8 s) and shows the splash again in front.
    void StartFadeOut();

    QTimer* FadeOutTimer = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersionAndBuild = nullptr;
    QLabel* lblAuthors = nullptr;
    QLabel* lblURL = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

#include "project/ui/Splash.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/ui/WidgetHelpers.h"
#include "project/ProgramIdentity.h"

TfrmSplash::TfrmSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    // Not kept on top: a box asked while the program starts (a wrong file on
    // the command line) or soon after must not hide behind the splash, whose
    // timer only starts once the main window is up.  StartFadeOut raises it
    // in front of the main window once.
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(426, 296);
    CentreOnScreen(*this);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    lblTitle = new QLabel(ProgramTitle(), this);
    QFont titleFont(QStringLiteral("Arial Black"));
    titleFont.setPointSize(27);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblVersionAndBuild =
        new QLabel(ProgramVersion() + QStringLiteral(" (") + ProgramBuildDate() + QLatin1Char(')'),
                   this);
    lblAuthors = new QLabel(QStringLiteral("Written by the Morvex2 developers"), this);
    lblURL = new QLabel(QStringLiteral("Downloads: see the documentation shipped with the program"),
                        this);
    for (QLabel* label : {lblTitle, lblVersionAndBuild, lblAuthors, lblURL}) {
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        layout->addWidget(label);
    }
    layout->addStretch();

    FadeOutTimer = new QTimer(this);
    FadeOutTimer->setObjectName(QStringLiteral("FadeOutTimer"));
    FadeOutTimer->setInterval(8000);
    connect(FadeOutTimer, &QTimer::timeout, this, [this] {
        FadeOutTimer->stop();
        hide();
        deleteLater();
    });
}

void TfrmSplash::StartFadeOut()
{
    FadeOutTimer->start();
    show();
    raise();
}

void TfrmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient water(0, 0, 0, height());
    water.setColorAt(0, QColor(30, 90, 150));
    water.setColorAt(1, QColor(5, 30, 70));
    p.fillRect(rect(), water);
    // A fish swimming across the lower part.
    QPainterPath fish;
    const QRectF r(width() * 0.55, height() * 0.68, 150, 60);
    fish.moveTo(r.left() + r.width() * 0.75, r.center().y());
    fish.cubicTo(r.left() + r.width() * 0.55, r.top(), r.left() + r.width() * 0.15, r.top(),
                 r.left(), r.center().y());
    fish.cubicTo(r.left() + r.width() * 0.15, r.bottom(), r.left() + r.width() * 0.55, r.bottom(),
                 r.left() + r.width() * 0.75, r.center().y());
    fish.lineTo(r.right(), r.top() + 8);
    fish.lineTo(r.right(), r.bottom() - 8);
    fish.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawPath(fish);
}

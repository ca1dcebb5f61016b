#pragma once

#include <functional>

#include <QImage>
#include <QMap>
#include <QWidget>

#include "confidence/GrafUtil.h"
#include "confidence/PlotInput.h"
#include "confidence/PlotState.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace pavrel {

class PavrelEngine;

// The plot window: the group plot or one histogram view drawn into a
// picture that fills the plot panel, the options of the view shown, an
// input line for the numbers the options ask for, and the buttons to copy,
// save and print the picture.
class TPlotForm : public QWidget
{
    Q_OBJECT
public:
    TPlotForm(PavrelEngine& engine, QWidget* owner);

    PlotState& State() { return m_state; }
    TGrafUtil& Graphics() { return m_graf; }
    const QImage& Picture() const { return m_picture; }
    int ViewKind() const { return m_kind; }

    // The main window's estimator lists follow cut changes.
    void SetEstimatorsChanged(std::function<void()> handler) { m_estimatorsChanged = std::move(handler); }

    // The group plot of all groups with the command's start switches.
    void StartGroupPlot();
    // Before every histogram view: the histogram options' start values.
    void ResetPlotOptions();
    // The engine prepared a histogram view for the slot.
    void PrepareView(int kind, int slot);
    // Shows and activates the window (pending Y code accepted, bars set,
    // drawn).
    void ShowPlot();
    void FormActivate();
    void Redraw();
    void ShowPrompt(const QString& first, const QString& second, int decimals, InputKind kind,
                    double defaultValue);
    // Applies the input line's entry (Enter or Down in the line).
    void ApplyInput();
    // Hides the input line and unchecks the check boxes that ask for it:
    // what it asks for belongs to the view it was asked in, so every change
    // of view hides it.
    void HidePrompt();
    void HidePlot();

    // Controls, by their captions (tests drive them).
    // Check boxes by caption, of the histogram options or the group options
    // (some captions appear in both).
    QCheckBox* Check(const QString& caption, bool histogram = false) const
    {
        return m_checks.value((histogram ? QStringLiteral("H|") : QStringLiteral("G|")) + caption);
    }
    QPushButton* Button(const QString& caption) const { return m_buttons.value(caption); }
    QScrollBar* Bar(const QString& name) const { return m_bars.value(name); }
    QGroupBox* GroupOptions() const { return m_groupOptions; }
    QGroupBox* HistogramOptionsBox() const { return m_histogramOptions; }
    QWidget* InputPanel() const { return m_inputPanel; }
    QLineEdit* InputEdit() const { return m_inputEdit; }
    QLabel* InfoPanel() const { return m_info; }
    QWidget* PlotPanel() const { return m_panel; }

    void CopyPicture();
    void SavePicture();
    void PrintPlot();
    void ChooseFont();
    void FlipBackground();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* AddCheck(QWidget* box, bool histogram, const QString& caption,
                        std::function<void(bool)> toggled);
    QScrollBar* AddBar(QWidget* box, const QString& name, std::function<void(int)> moved);
    void SyncChecks();
    void SetCutBar();
    void CutBarMoved(int position);
    void HistogramPrompt(const QString& caption, bool checked);
    void EstimatorsChanged();

    PavrelEngine& m_engine;
    PlotState m_state;
    TGrafUtil m_graf;
    QImage m_picture;
    int m_kind = 0;
    InputKind m_input = InputKind::None;
    bool m_syncing = false;
    std::function<void()> m_estimatorsChanged;

    QWidget* m_panel = nullptr;
    QGroupBox* m_groupOptions = nullptr;
    QGroupBox* m_histogramOptions = nullptr;
    QWidget* m_inputPanel = nullptr;
    QLabel* m_prompt1 = nullptr;
    QLabel* m_prompt2 = nullptr;
    QLineEdit* m_inputEdit = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_cutLabel = nullptr;
    QLabel* m_rule2Label = nullptr;
    QMap<QString, QCheckBox*> m_checks;
    QMap<QString, QPushButton*> m_buttons;
    QMap<QString, QScrollBar*> m_bars;
};

}  // namespace pavrel

#pragma once

#include "core/Progress.h"
#include "ui/Form.h"

#include <QString>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {

class TLanguageComponent;

// The small modal window of long work: what it is doing ("Gerando relatório
// ..."), while nothing is counted yet that the statement is running (with a
// moving bar), the rows read, pages laid out and pages written so far, the
// time since the work began, and "Cancelar". Cancelling (the button, Esc or the close box) only
// asks: the work stops at its next safe point, and the window goes with the work.
class ProgressWindow : public Form {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);
    ~ProgressWindow() override;

    // Shows the counts of the work.
    void Refresh(const core::Progress& progress);
    bool CancelRequested() const { return cancelRequested_; }
    void RequestCancel();

    QPushButton* CancelButton() const { return cancel_; }
    // The texts shown, top to bottom (for tests and for people reading logs).
    QString Texts() const;

protected:
    void FormClose(CloseAction& action) override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

private:
    void showCounts();

    QLabel* heading_;
    QLabel* status_;
    QProgressBar* busy_;
    QLabel* elapsedCaption_;
    QLabel* elapsed_;
    QString running_;
    qint64 elapsedMs_ = 0;
    QLabel* captions_[core::kProgressStages];
    QLabel* values_[core::kProgressStages];
    QPushButton* cancel_;
    TLanguageComponent* language_;
    qint64 counts_[core::kProgressStages] = {};
    bool cancelRequested_ = false;
};

// A progress scope with a window: installed for the long work of a handler,
//
//   ui::ProgressScope progress;
//   run the query; lay the report out; write it
//
// it shows its ProgressWindow through the modal seam once the work has taken
// longer than Delay(), keeps it painted while the work goes on (the rest of
// the application stays blocked, as under any modal window), and closes it
// when the scope ends. A cancel in the window makes the work stop with the
// silent abort.
class ProgressScope : public core::Progress {
public:
    static constexpr int kDefaultDelay = 500; // ms

    ProgressScope();
    ~ProgressScope() override;

    int Delay() const { return delay_; }
    void SetDelay(int milliseconds) { delay_ = milliseconds; }
    // The window, once shown.
    ProgressWindow* Window() const { return window_.get(); }

protected:
    void Update() override;

private:
    int delay_ = kDefaultDelay;
    std::unique_ptr<ProgressWindow> window_;
};

} // namespace ui

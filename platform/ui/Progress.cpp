#include "ui/Progress.h"

#include "core/FormatSettings.h"
#include "ui/Language.h"
#include "ui/Modal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

namespace {

const char* const kContext = "ProgressWindow";
const char* const kCaption = QT_TRANSLATE_NOOP("ProgressWindow", "Gerando relatório ...");
const char* const kRows = QT_TRANSLATE_NOOP("ProgressWindow", "Linhas lidas:");
const char* const kLaidOut = QT_TRANSLATE_NOOP("ProgressWindow", "Páginas montadas:");
const char* const kWritten = QT_TRANSLATE_NOOP("ProgressWindow", "Páginas gravadas:");
const char* const kCancel = QT_TRANSLATE_NOOP("ProgressWindow", "Cancelar");
const char* const kRunning = QT_TRANSLATE_NOOP("ProgressWindow", "Executando a consulta ...");
const char* const kElapsed = QT_TRANSLATE_NOOP("ProgressWindow", "Tempo decorrido:");

QString countText(qint64 count) {
    return FormatFloat(QStringLiteral("#,0"), static_cast<double>(count));
}

// Minutes and seconds ("0:06", "12:40"), with the hours in front from the
// first hour on ("1:02:03").
QString elapsedText(qint64 milliseconds) {
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    const qint64 hours = seconds / 3600;
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg(hours > 0 ? (seconds / 60) % 60 : seconds / 60,
                                            hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
                                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + minutesSeconds : minutesSeconds;
}

} // namespace

ProgressWindow::ProgressWindow(QWidget* parent) : Form(parent) {
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(QString::fromUtf8(kCaption));
    SetBorderStyle(BorderStyle::Single);
    SetKeyPreview(true);
    // The work may show the busy cursor; here the user points at a button.
    setCursor(Qt::ArrowCursor);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    heading_ = new QLabel(QString::fromUtf8(kCaption), this);
    heading_->setObjectName(QStringLiteral("lblTitulo"));
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    layout->addWidget(heading_);

    // Before its first row a statement may sort for a long while: the window
    // says it is running and how long it has been, the bar moving meanwhile.
    status_ = new QLabel(QString::fromUtf8(kRunning), this);
    status_->setObjectName(QStringLiteral("lblSituacao"));
    layout->addWidget(status_);
    busy_ = new QProgressBar(this);
    busy_->setObjectName(QStringLiteral("pbOcupado"));
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setMaximumHeight(12);
    layout->addWidget(busy_);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    auto row = [&](int at, const char* caption, const char* name) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Rotulo"));
        auto* value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(90);
        grid->addWidget(label, at, 0);
        grid->addWidget(value, at, 1);
        return std::pair{label, value};
    };
    const auto [rowsLabel, rows] = row(0, kRows, "lblLinhas");
    const auto [laidOutLabel, laidOut] = row(1, kLaidOut, "lblPaginas");
    const auto [writtenLabel, written] = row(2, kWritten, "lblGravadas");
    const auto [elapsedLabel, elapsed] = row(3, kElapsed, "lblTempo");
    elapsedCaption_ = elapsedLabel;
    elapsed_ = elapsed;
    captions_[0] = rowsLabel;
    captions_[1] = laidOutLabel;
    captions_[2] = writtenLabel;
    values_[0] = rows;
    values_[1] = laidOut;
    values_[2] = written;
    layout->addLayout(grid);
    layout->addSpacing(6);

    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(QString::fromUtf8(kCancel), this);
    cancel_->setObjectName(QStringLiteral("btnCancelar"));
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, [this] { RequestCancel(); });

    language_ = new TLanguageComponent(this);
    language_->Add(kContext, kCaption, [this](const QString& text) {
        setWindowTitle(text);
        heading_->setText(text);
    });
    const char* const sources[] = {kRows, kLaidOut, kWritten};
    for (int i = 0; i < core::kProgressStages; ++i)
        language_->Add(kContext, sources[i],
                       [label = captions_[i]](const QString& text) { label->setText(text); });
    language_->Add(kContext, kCancel, [this](const QString& text) { cancel_->setText(text); });
    language_->Add(kContext, kRunning, [this](const QString& text) {
        running_ = text;
        showCounts();
    });
    language_->Add(kContext, kElapsed,
                   [this](const QString& text) { elapsedCaption_->setText(text); });
    language_->SetLangDispatcher(&LangDispatcher());

    showCounts();
    const QSize size = sizeHint();
    SetClientSize(std::max(size.width(), 300), size.height());
    SetCenteredOnScreen(true);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::Refresh(const core::Progress& progress) {
    for (int i = 0; i < core::kProgressStages; ++i)
        counts_[i] = progress.Count(static_cast<core::ProgressStage>(i));
    elapsedMs_ = progress.Elapsed();
    showCounts();
}

void ProgressWindow::showCounts() {
    for (int i = 0; i < core::kProgressStages; ++i)
        values_[i]->setText(countText(counts_[i]));
    elapsed_->setText(elapsedText(elapsedMs_));
    // Nothing counted yet: the statement is still on the server.
    const bool waiting = counts_[0] == 0 && counts_[1] == 0 && counts_[2] == 0;
    status_->setText(waiting ? (running_.isEmpty() ? QString::fromUtf8(kRunning) : running_)
                             : QString());
    status_->setVisible(waiting);
    busy_->setVisible(waiting);
}

void ProgressWindow::RequestCancel() {
    cancelRequested_ = true;
    cancel_->setEnabled(false);
}

QString ProgressWindow::Texts() const {
    QStringList texts{heading_->text()};
    if (!status_->text().isEmpty())
        texts << status_->text();
    for (int i = 0; i < core::kProgressStages; ++i)
        texts << captions_[i]->text() + QLatin1Char(' ') + values_[i]->text();
    texts << elapsedCaption_->text() + QLatin1Char(' ') + elapsed_->text();
    texts << cancel_->text();
    return texts.join(QStringLiteral(" | "));
}

// The window goes with the work; closing it asks the work to stop.
void ProgressWindow::FormClose(CloseAction& action) {
    RequestCancel();
    action = CloseAction::None;
}

void ProgressWindow::FormKeyDown(int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Escape) {
        RequestCancel();
        key = 0;
    }
}

// ---------------------------------------------------------------------------

ProgressScope::ProgressScope() {
    Modal().BeginProgress(*this);
}

ProgressScope::~ProgressScope() {
    Modal().EndProgress(*this);
}

void ProgressScope::Update() {
    if (!window_) {
        if (Elapsed() < delay_)
            return;
        window_ = std::make_unique<ProgressWindow>();
        window_->AfterConstruction();
        window_->Refresh(*this);
        Modal().ShowProgress(*this);
    }
    window_->Refresh(*this);
    Modal().PollProgress(*this);
    if (window_->CancelRequested())
        Cancel();
}

} // namespace ui

#include "report/Devices.h"
#include "report/PrintDialog_p.h"
#include "ui/Dispatch.h"
#include "ui/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace report {

PrintDialog::PrintDialog(int currentPage, int pageCount, QWidget* parent)
    : ui::Form(parent), currentPage_(currentPage) {
    setObjectName(QStringLiteral("PrintDialog"));
    setWindowTitle(QStringLiteral("Imprimir"));
    auto* layout = new QVBoxLayout(this);

    auto* where = new QGroupBox(QStringLiteral("Impressora"), this);
    auto* whereLayout = new QFormLayout(where);
    printer_ = new QComboBox(where);
    printer_->setObjectName(QStringLiteral("cbImpressora"));
    const QStringList printers = PrinterDevice::PrinterNames();
    printer_->addItems(printers);
    const int def = printers.indexOf(PrinterDevice::DefaultPrinterName());
    if (def >= 0)
        printer_->setCurrentIndex(def);
    whereLayout->addRow(QStringLiteral("Nome:"), printer_);
    toFile_ = new QCheckBox(QStringLiteral("Imprimir em arquivo PDF"), where);
    toFile_->setObjectName(QStringLiteral("cbArquivo"));
    fileName_ = new QLineEdit(where);
    fileName_->setObjectName(QStringLiteral("edtArquivo"));
    fileName_->setText(QDir::home().filePath(QStringLiteral("relatorio.pdf")));
    whereLayout->addRow(toFile_);
    whereLayout->addRow(QStringLiteral("Arquivo:"), fileName_);
    layout->addWidget(where);
    if (printers.isEmpty()) {
        printer_->setEnabled(false);
        toFile_->setChecked(true);
    }
    fileName_->setEnabled(toFile_->isChecked());
    ui::Connect(toFile_, &QCheckBox::toggled, this, [this](bool on) { fileName_->setEnabled(on); });

    auto* pages = new QGroupBox(QStringLiteral("Páginas"), this);
    auto* pagesLayout = new QVBoxLayout(pages);
    all_ = new QRadioButton(QStringLiteral("Todas"), pages);
    all_->setObjectName(QStringLiteral("rbTodas"));
    all_->setChecked(true);
    current_ = new QRadioButton(QStringLiteral("Página atual"), pages);
    current_->setObjectName(QStringLiteral("rbAtual"));
    current_->setEnabled(currentPage > 0);
    auto* rangeRow = new QHBoxLayout;
    range_ = new QRadioButton(QStringLiteral("De"), pages);
    range_->setObjectName(QStringLiteral("rbIntervalo"));
    from_ = new QSpinBox(pages);
    from_->setObjectName(QStringLiteral("spDe"));
    to_ = new QSpinBox(pages);
    to_->setObjectName(QStringLiteral("spAte"));
    const int last = pageCount > 0 ? pageCount : 99999;
    from_->setRange(1, last);
    to_->setRange(1, last);
    from_->setValue(1);
    to_->setValue(last);
    rangeRow->addWidget(range_);
    rangeRow->addWidget(from_);
    rangeRow->addWidget(new QLabel(QStringLiteral("até"), pages));
    rangeRow->addWidget(to_);
    rangeRow->addStretch();
    pagesLayout->addWidget(all_);
    pagesLayout->addWidget(current_);
    pagesLayout->addLayout(rangeRow);
    layout->addWidget(pages);

    auto* copiesRow = new QHBoxLayout;
    copies_ = new QSpinBox(this);
    copies_->setObjectName(QStringLiteral("spCopias"));
    copies_->setRange(1, 999);
    copiesRow->addWidget(new QLabel(QStringLiteral("Cópias:"), this));
    copiesRow->addWidget(copies_);
    copiesRow->addStretch();
    layout->addLayout(copiesRow);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btnCancelar"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    ui::Connect(ok, &QPushButton::clicked, this, [this](bool) { accept(); });
    ui::Connect(cancel, &QPushButton::clicked, this,
                [this](bool) { SetModalResult(ui::mrCancel); });
    // Esc is Cancelar from any control of the dialog.
    SetKeyPreview(true);
}

void PrintDialog::FormKeyDown(int& key, Qt::KeyboardModifiers shift) {
    if (key == Qt::Key_Escape && (shift & ~Qt::KeypadModifier) == Qt::NoModifier) {
        key = 0;
        SetModalResult(ui::mrCancel);
    }
}

PrintOptions PrintDialog::Options() const {
    PrintOptions options;
    if (toFile_->isChecked())
        options.outputFileName = fileName_->text().trimmed();
    else
        options.printerName = printer_->currentText();
    options.copies = copies_->value();
    if (current_->isChecked()) {
        options.fromPage = options.toPage = currentPage_;
    } else if (range_->isChecked()) {
        options.fromPage = from_->value();
        options.toPage = to_->value();
    }
    return options;
}

void PrintDialog::accept() {
    if (toFile_->isChecked() && fileName_->text().trimmed().isEmpty()) {
        ui::ShowMessage(QStringLiteral("Informe o nome do arquivo."));
        fileName_->setFocus();
        return;
    }
    if (!toFile_->isChecked() && printer_->count() == 0) {
        ui::ShowMessage(QStringLiteral("Nenhuma impressora está instalada neste computador. "
                                       "Marque \"Imprimir em arquivo PDF\"."));
        return;
    }
    if (range_->isChecked() && from_->value() > to_->value()) {
        ui::ShowMessage(QStringLiteral("A página inicial é maior que a final."));
        from_->setFocus();
        return;
    }
    SetModalResult(ui::mrOk);
}

bool PrintDialog::Ask(PrintOptions& options, int currentPage, int pageCount) {
    PrintDialog dialog(currentPage, pageCount);
    if (dialog.ShowModal() != ui::mrOk)
        return false;
    options = dialog.Options();
    return true;
}

} // namespace report

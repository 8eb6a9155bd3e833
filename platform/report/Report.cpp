#include "core/Progress.h"
#include "report/Devices.h"
#include "report/Engine_p.h"
#include "report/PrintDialog_p.h"
#include "report/Viewer.h"

#include <QFont>
#include <QFontDatabase>

namespace report {

namespace {

// Reports are designed in Arial; where it is missing, Liberation Sans has the
// same metrics.
void ensureFonts() {
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!QFontDatabase::families().contains(QStringLiteral("Arial"), Qt::CaseInsensitive))
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

bool needsTotal(CustomReport& report) {
    for (Band* band : report.AllBands()) {
        std::vector<const Container*> open{band};
        while (!open.empty()) {
            const Container* container = open.back();
            open.pop_back();
            for (const auto& c : container->Components()) {
                if (auto* var = dynamic_cast<const SystemVariable*>(c.get())) {
                    if (var->GetVarType() == SystemVariable::VarType::PageCount ||
                        var->GetVarType() == SystemVariable::VarType::PageSetDesc)
                        return true;
                } else if (auto* region = dynamic_cast<const Region*>(c.get())) {
                    open.push_back(region);
                } else if (auto* sub = dynamic_cast<SubReport*>(c.get())) {
                    if (needsTotal(sub->Report()))
                        return true;
                }
            }
        }
    }
    return false;
}

} // namespace

Report::Report(QObject* parent)
    : QObject(parent), pageHeader_(this, Band::Kind::PageHeader),
      pageFooter_(this, Band::Kind::PageFooter) {}

Report::~Report() {
    if (viewer_)
        viewer_->report_ = nullptr;
}

void Report::PrintToDevices() {
    const QString type = deviceType_.trimmed();
    auto is = [&](const char* name) {
        return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is(dtScreen)) {
        if (!viewer_)
            throw EReportError(QStringLiteral("O relatório não está ligado a um visualizador."));
        std::unique_ptr<Device> device = viewer_->screenDevice();
        PrintToDevice(*device);
    } else if (is(dtPrinter)) {
        PrintOptions options;
        options.printerName = printerName_;
        if (showPrintDialog_) {
            if (!PrintDialog::Ask(options, 0, 0))
                return;
            // The work starts once the user has answered.
            if (core::Progress* progress = core::Progress::Current())
                progress->Restart();
        }
        PrinterDevice device(options.printerName);
        device.SetOutputFileName(options.outputFileName);
        device.SetCopies(options.copies);
        device.SetPageRange(options.fromPage, options.toPage);
        PrintToDevice(device);
    } else if (is(dtPDF)) {
        PdfDevice device(outputFileName_);
        PrintToDevice(device);
    } else if (is(dtText)) {
        if (outputFileName_.isEmpty())
            throw EReportError(QStringLiteral("Informe o nome do arquivo de texto."));
        TextDevice device(outputFileName_);
        PrintToDevice(device);
    } else {
        throw EReportError(
            QStringLiteral("Dispositivo de impressão desconhecido: \"%1\".").arg(deviceType_));
    }
}

void Report::PrintToDevice(Device& device) {
    ensureFonts();
    // What this computer's clock shows, held as a wall-clock time like every
    // date the report prints.
    const QDateTime now = QDateTime::currentDateTime();
    printDateTime_ = QDateTime(now.date(), now.time(), Qt::UTC);
    auto styles = std::make_shared<Styles>();
    device.StartJob(pageSetup_.ToPageLayout());
    try {
        if (BeforePrint)
            BeforePrint();
        // The page count that texts show: counted first, or, where the device
        // can wait for it, filled in by the device once the one run has ended.
        int total = -1;
        const bool late = needsTotal(*this) && device.TakesPageCountLate();
        if (late) {
            total = 0;
        } else if (needsTotal(*this)) {
            Engine counter(*this, nullptr, -1, printDateTime_, styles);
            total = counter.Run();
        }
        Engine engine(*this, &device, total, printDateTime_, styles);
        pageCount_ = engine.Run();
        if (late)
            device.PageCountKnown(pageCount_);
        device.SetDocumentInfo(info_);
        device.EndJob();
    } catch (...) {
        device.CancelJob();
        throw;
    }
}

} // namespace report

namespace report {
Viewer* Report::AttachedViewer() const {
    return viewer_;
}
} // namespace report

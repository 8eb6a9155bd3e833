#include "ShippingExport.h"

#include "ShippingLayouts.h"
#include "core/Exception.h"
#include "core/FileNames.h"
#include "db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <locale.h>
#include <memory>
#include <xlsxwriter.h>

namespace {

bool isDate(const db::TField& field, ShippingColumn::Kind kind) {
    return kind == ShippingColumn::Kind::Date || field.DataType() == db::FieldType::Date ||
           field.DataType() == db::FieldType::DateTime;
}
bool isNumber(const db::TField& field, ShippingColumn::Kind kind) {
    return kind == ShippingColumn::Kind::Weight || field.DataType() == db::FieldType::Float ||
           field.DataType() == db::FieldType::Integer;
}

[[noreturn]] void failed(const QString& fileName, const QString& reason) {
    throw Exception(
        QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName, reason));
}

// ------------------------------------------------------------------ CSV

QString csvCell(QString text) {
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

QString csvNumber(double value, int decimals) {
    QString text =
        decimals >= 0 ? QString::number(value, 'f', decimals) : QString::number(value, 'g', 15);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString csvValue(const db::TField& field, ShippingColumn::Kind kind) {
    if (field.IsNull())
        return {};
    if (isDate(field, kind)) {
        const QDateTime at = field.AsDateTime();
        return at.time() == QTime(0, 0) ? at.date().toString(QStringLiteral("dd/MM/yyyy"))
                                        : at.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    if (isNumber(field, kind))
        return csvNumber(field.AsFloat(), kind == ShippingColumn::Kind::Weight ? 3 : -1);
    return csvCell(field.AsString());
}

// ------------------------------------------------------------------ XLSX

lxw_datetime toLxw(const QDateTime& at) {
    lxw_datetime d{};
    d.year = at.date().year();
    d.month = at.date().month();
    d.day = at.date().day();
    d.hour = at.time().hour();
    d.min = at.time().minute();
    d.sec = at.time().second();
    return d;
}

void check(lxw_error error, const QString& fileName) {
    if (error != LXW_NO_ERROR)
        failed(fileName, QString::fromUtf8(lxw_strerror(error)));
}

// The spreadsheet library writes numbers with the C library's printf, which
// follows the process's locale: under pt_BR.UTF-8 a weight would reach the
// file as "12,5", which no spreadsheet reads as a number. The C numeric locale
// is used on this thread while the workbook is written.
class CNumericLocale {
public:
    CNumericLocale()
        : c_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr))),
          previous_(c_ ? uselocale(c_) : static_cast<locale_t>(nullptr)) {}
    ~CNumericLocale() {
        if (c_) {
            uselocale(previous_);
            freelocale(c_);
        }
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_;
    locale_t previous_;
};

struct WorkbookCloser {
    void operator()(lxw_workbook* book) const {
        if (book)
            workbook_close(book);
    }
};

// What is at `fileName` decides how it is written (core/FileNames.h): a
// regular file is replaced whole when complete; a device or a FIFO is written
// into as it is, never replaced; anything else is refused.
OutputTarget targetOf(const QString& fileName) {
    QString reason;
    const OutputTarget target = OutputTargetOf(fileName, &reason);
    if (target == OutputTarget::Refused)
        failed(fileName, reason);
    return target;
}

std::unique_ptr<QFileDevice> openOutput(const QString& fileName) {
    std::unique_ptr<QFileDevice> file;
    if (targetOf(fileName) == OutputTarget::InPlace)
        file = std::make_unique<QFile>(fileName);
    else
        file = std::make_unique<QSaveFile>(fileName);
    if (!file->open(QIODevice::WriteOnly))
        failed(fileName, file->errorString());
    return file;
}

bool finishOutput(QFileDevice& file) {
    if (auto* save = qobject_cast<QSaveFile*>(&file))
        return save->commit();
    const bool flushed = file.flush();
    file.close();
    return flushed && file.error() == QFileDevice::NoError;
}

// A temporary file that becomes `fileName` on Commit, and is removed
// otherwise: beside it, renamed into place; for a device or a FIFO, in the
// temporary folder and copied into it.
class FileBeside {
public:
    explicit FileBeside(const QString& fileName)
        : fileName_(fileName), inPlace_(targetOf(fileName) == OutputTarget::InPlace) {
        const QFileInfo info(fileName);
        const QDir folder = inPlace_ ? QDir::temp() : info.absoluteDir();
        temp_.setFileTemplate(folder.filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
        if (!temp_.open())
            failed(fileName, temp_.errorString());
        temp_.close();
    }
    QString Path() const { return temp_.fileName(); }
    void Commit() {
        if (inPlace_) {
            QFile written(temp_.fileName());
            std::unique_ptr<QFileDevice> out = openOutput(fileName_);
            if (!written.open(QIODevice::ReadOnly) || out->write(written.readAll()) < 0 ||
                !finishOutput(*out))
                failed(fileName_, out->errorString());
            return;
        }
        QFile::remove(fileName_);
        if (!QFile::rename(temp_.fileName(), fileName_))
            failed(fileName_, QStringLiteral("não foi possível renomear o arquivo temporário"));
        temp_.setAutoRemove(false);
    }

private:
    QString fileName_;
    bool inPlace_;
    QTemporaryFile temp_;
};

} // namespace

void ExportaCsv(ShippingLayouts& layouts, ShippingLayout layout, db::TQuery& Q_Expedicao,
                const QString& fileName) {
    const std::vector<ShippingColumn> columns = layouts.Colunas(layout);
    const std::unique_ptr<QFileDevice> output = openOutput(fileName);
    QFileDevice& file = *output;
    QStringList cells;
    for (const ShippingColumn& c : columns)
        cells << csvCell(c.heading);
    QByteArray out =
        QByteArrayLiteral("\xEF\xBB\xBF") + cells.join(QLatin1Char(';')).toUtf8() + "\r\n";
    std::vector<db::TField*> fields;
    for (const ShippingColumn& c : columns)
        fields.push_back(&Q_Expedicao.FieldByName(c.field));
    for (Q_Expedicao.First(); !Q_Expedicao.Eof(); Q_Expedicao.Next()) {
        cells.clear();
        for (size_t i = 0; i < columns.size(); ++i)
            cells << csvValue(*fields[i], columns[i].kind);
        out += cells.join(QLatin1Char(';')).toUtf8() + "\r\n";
        if (out.size() > (1 << 20)) {
            if (file.write(out) != out.size())
                failed(fileName, file.errorString());
            out.clear();
        }
    }
    if (file.write(out) != out.size() || !finishOutput(file))
        failed(fileName, file.errorString());
}

void ExportaXlsx(ShippingLayouts& layouts, ShippingLayout layout, db::TQuery& Q_Expedicao,
                 db::TQuery& Q_ResumoAbate, const QString& fileName) {
    const std::vector<ShippingColumn> columns = layouts.Colunas(layout);
    FileBeside target(fileName);
    const QByteArray path = QFile::encodeName(target.Path());
    const CNumericLocale numbers; // outlives the workbook, closed below or by its closer
    std::unique_ptr<lxw_workbook, WorkbookCloser> book(workbook_new(path.constData()));
    if (!book)
        failed(fileName, QStringLiteral("a planilha não pôde ser criada"));
    lxw_format* bold = workbook_add_format(book.get());
    format_set_bold(bold);
    lxw_format* weight = workbook_add_format(book.get());
    format_set_num_format(weight, "#,##0.000");
    lxw_format* date = workbook_add_format(book.get());
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(book.get());
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");

    auto put = [&](lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const db::TField& field,
                   ShippingColumn::Kind kind) {
        if (field.IsNull())
            return;
        if (isDate(field, kind)) {
            const QDateTime at = field.AsDateTime();
            lxw_datetime d = toLxw(at);
            check(worksheet_write_datetime(sheet, row, col, &d,
                                           at.time() == QTime(0, 0) ? date : dateTime),
                  fileName);
        } else if (isNumber(field, kind)) {
            check(worksheet_write_number(sheet, row, col, field.AsFloat(),
                                         kind == ShippingColumn::Kind::Weight ? weight : nullptr),
                  fileName);
        } else {
            const QByteArray text = field.AsString().toUtf8();
            check(worksheet_write_string(sheet, row, col, text.constData(), nullptr), fileName);
        }
    };

    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), "Expedição");
    lxw_row_t row = 0;
    for (const auto& [caption, value] : layouts.ResumoDoFiltro(layout)) {
        check(worksheet_write_string(sheet, row, 0, caption.toUtf8().constData(), bold), fileName);
        if (!value.isEmpty())
            check(worksheet_write_string(sheet, row, 1, value.toUtf8().constData(), nullptr),
                  fileName);
        ++row;
    }
    ++row;
    for (size_t i = 0; i < columns.size(); ++i)
        check(worksheet_write_string(sheet, row, lxw_col_t(i),
                                     columns[i].heading.toUtf8().constData(), bold),
              fileName);
    worksheet_freeze_panes(sheet, row + 1, 0);
    ++row;
    std::vector<db::TField*> fields;
    for (const ShippingColumn& c : columns)
        fields.push_back(&Q_Expedicao.FieldByName(c.field));
    for (Q_Expedicao.First(); !Q_Expedicao.Eof(); Q_Expedicao.Next(), ++row)
        for (size_t i = 0; i < columns.size(); ++i)
            put(sheet, row, lxw_col_t(i), *fields[i], columns[i].kind);

    lxw_worksheet* lots = workbook_add_worksheet(book.get(), "Resumo de abate");
    for (int i = 0; i < Q_ResumoAbate.FieldCount(); ++i)
        check(worksheet_write_string(lots, 0, lxw_col_t(i),
                                     Q_ResumoAbate.Fields(i).FieldName().toUtf8().constData(),
                                     bold),
              fileName);
    row = 1;
    for (Q_ResumoAbate.First(); !Q_ResumoAbate.Eof(); Q_ResumoAbate.Next(), ++row)
        for (int i = 0; i < Q_ResumoAbate.FieldCount(); ++i)
            put(lots, row, lxw_col_t(i), Q_ResumoAbate.Fields(i), ShippingColumn::Kind::Plain);

    check(workbook_close(book.release()), fileName);
    target.Commit();
}

void ExportaPlanilha(ShippingLayouts& layouts, ShippingLayout layout, db::TQuery& Q_Expedicao,
                     db::TQuery& Q_ResumoAbate, const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        ExportaCsv(layouts, layout, Q_Expedicao, fileName);
    else
        ExportaXlsx(layouts, layout, Q_Expedicao, Q_ResumoAbate, fileName);
}

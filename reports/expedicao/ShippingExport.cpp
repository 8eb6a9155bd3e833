#include "ShippingExport.h"

#include "ShippingLayouts.h"
#include "core/Exception.h"
#include "core/OutputFile.h"
#include "data/QueryHelpers.h"
#include "db/Query.h"

#include <QDateTime>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <locale.h>
#include <memory>
#include <vector>
#include <xlsxwriter.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The fields of the groups a detail row prints under, as columns of their own
// before the printed ones: a row of the file then says which packing list,
// order, customer and product line it belongs to. A statement without one of
// them (the synthetic one has the order block's fields only while an order is
// filtered) leaves that column out.
struct GroupColumn {
    const char* heading;
    const char* fields[2]; // the name in the analytic and in the synthetic statement
    bool notes;            // only when the panel prints the order notes
};
const GroupColumn kGroupColumns[] = {
    {"Romaneio", {"NUMERO_ROMANEIO", nullptr}, false},
    {"Pedido", {"NUMERO_PEDIDO", nullptr}, false},
    {"Data do Pedido", {"DATA_PEDIDO", nullptr}, false},
    {"Nota Fiscal", {"NOTA_SAIDA", nullptr}, false},
    {"Data Faturamento", {"DATA_FATURAMENTO", nullptr}, false},
    {"Código Cliente", {"CODIGO_CLIENTE", nullptr}, false},
    {"Cliente", {"RAZAO_CLIENTE", nullptr}, false},
    {"Código Agente", {"CODIGO_AGENTE", nullptr}, false},
    {"Agente", {"Descrição_Agente", "DESCRIÇÃO_AGENTE"}, false},
    {"Código Motorista", {"CODIGO_MOTORISTA", nullptr}, false},
    {"Motorista", {"MOTORISTA", nullptr}, false},
    {"Placa", {"PLACA", nullptr}, false},
    {"Container", {"NUMERO_CONTAINER", nullptr}, false},
    {"Código Linha", {"CODIGO_LINHA", nullptr}, false},
    {"Linha", {"DESCRICAO_LINHA", nullptr}, false},
    {"Observação do Pedido", {"OBSERVACAO", nullptr}, true},
};

// A column of the file: its heading, the field it reads and how it is typed.
struct Cell {
    QString heading;
    const db::TField* field;
    ShippingColumn::Kind kind;
};

std::vector<Cell> columnsOf(ShippingLayouts& layouts, ShippingLayout layout, db::TQuery& query) {
    std::vector<Cell> cells;
    const bool notes = layouts.Painel().imprimirObservacao;
    for (const GroupColumn& g : kGroupColumns) {
        if (g.notes && !notes)
            continue;
        for (const char* name : g.fields) {
            if (!name)
                continue;
            if (const db::TField* f = query.FindField(s(name))) {
                cells.push_back({s(g.heading), f, ShippingColumn::Kind::Plain});
                break;
            }
        }
    }
    for (const ShippingColumn& c : layouts.Colunas(layout))
        cells.push_back({c.heading, &query.FieldByName(c.field), c.kind});
    return cells;
}

// What a cell holds, typed: the dataset's dates and numbers as they are, the
// dates the statement writes as text ("27/03/2024") read back as dates.
struct Value {
    enum Type { Empty, Text, Number, Date, DateTime } type = Empty;
    QString text;
    double number = 0;
    QDateTime at;
};

Value valueOf(const db::TField& field, ShippingColumn::Kind kind) {
    Value v;
    if (field.IsNull())
        return v;
    const QVariant value = field.AsVariant();
    switch (value.typeId()) {
    case QMetaType::QDate:
        v.type = Value::Date;
        v.at = QDateTime(value.toDate(), QTime(0, 0));
        return v;
    case QMetaType::QDateTime:
        v.at = value.toDateTime();
        v.type = v.at.time() == QTime(0, 0) ? Value::Date : Value::DateTime;
        return v;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        v.type = Value::Number;
        v.number = value.toDouble();
        return v;
    default:
        break;
    }
    v.text = field.AsString();
    if (kind == ShippingColumn::Kind::Weight) {
        bool ok = false;
        const double number = v.text.toDouble(&ok);
        if (ok) {
            v.type = Value::Number;
            v.number = number;
            return v;
        }
    }
    if (kind == ShippingColumn::Kind::Date || kind == ShippingColumn::Kind::DateText) {
        const QDate date = QDate::fromString(v.text.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (date.isValid()) {
            v.type = Value::Date;
            v.at = QDateTime(date, QTime(0, 0));
            return v;
        }
    }
    v.type = v.text.isEmpty() ? Value::Empty : Value::Text;
    return v;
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

QString csvValue(const Value& v, ShippingColumn::Kind kind) {
    switch (v.type) {
    case Value::Empty:
        return {};
    case Value::Date:
        return v.at.date().toString(QStringLiteral("dd/MM/yyyy"));
    case Value::DateTime:
        return v.at.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case Value::Number: {
        QString text = kind == ShippingColumn::Kind::Weight ? QString::number(v.number, 'f', 3)
                                                            : QString::number(v.number, 'g', 15);
        return text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case Value::Text:
        break;
    }
    return csvCell(v.text);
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

// How many characters a whole number prints with (a minus and its digits):
// counted, not formatted, as every number of the file is.
int wholeWidth(double number) {
    int chars = number < 0 ? 2 : 1;
    for (double n = std::fabs(number); n >= 10 && chars < 60; n /= 10)
        ++chars;
    return chars;
}

// A sheet written row after row (the workbook keeps one row in memory), with
// the widths its texts need.
class Sheet {
public:
    Sheet(lxw_worksheet* sheet, const core::OutputFile& out)
        : sheet_(sheet), out_(out), utf8_(QStringConverter::Utf8) {}

    struct Formats {
        lxw_format *bold, *weight, *whole, *date, *dateTime;
    };

    void Text(lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* format = nullptr) {
        // One buffer for every text of the sheet: the library copies the text
        // into its row.
        buffer_.resize(std::size_t(utf8_.requiredSpace(text.size())) + 1);
        *utf8_.appendToBuffer(buffer_.data(), text) = '\0';
        check(worksheet_write_string(sheet_, row, col, buffer_.data(), format));
        fit(col, int(text.size()));
    }
    void Put(lxw_row_t row, lxw_col_t col, const Value& v, ShippingColumn::Kind kind,
             const Formats& f) {
        switch (v.type) {
        case Value::Empty:
            return;
        case Value::Text:
            Text(row, col, v.text);
            return;
        case Value::Number: {
            const bool weight = kind == ShippingColumn::Kind::Weight;
            const bool whole = v.number == std::floor(v.number);
            // Whole numbers (codes, box numbers) in full, never as 1.2E+11.
            lxw_format* format = weight ? f.weight : whole ? f.whole : nullptr;
            check(worksheet_write_number(sheet_, row, col, v.number, format));
            fit(col, weight  ? 13
                     : whole ? wholeWidth(v.number)
                             : int(QString::number(v.number, 'g', 15).size()));
            return;
        }
        case Value::Date:
        case Value::DateTime: {
            lxw_datetime d = toLxw(v.at);
            const bool date = v.type == Value::Date;
            check(worksheet_write_datetime(sheet_, row, col, &d, date ? f.date : f.dateTime));
            fit(col, date ? 10 : 19);
            return;
        }
        }
    }
    void SetWidths() {
        for (std::size_t c = 0; c < widths_.size(); ++c)
            if (widths_[c] > 0)
                check(worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c),
                                           std::min(widths_[c], 60) + 2.0, nullptr));
    }
    void check(lxw_error error) const {
        if (error != LXW_NO_ERROR)
            out_.Fail(QString::fromUtf8(lxw_strerror(error)));
    }
    lxw_worksheet* Handle() const { return sheet_; }

private:
    void fit(lxw_col_t col, int chars) {
        if (widths_.size() <= col)
            widths_.resize(col + 1, 0);
        widths_[col] = std::max(widths_[col], chars);
    }
    lxw_worksheet* sheet_;
    const core::OutputFile& out_;
    std::vector<int> widths_;
    QStringEncoder utf8_;
    std::vector<char> buffer_;
};

} // namespace

qint64 ExportaCsv(ShippingLayouts& layouts, ShippingLayout layout, db::TQuery& Q_Expedicao,
                  const QString& fileName) {
    const std::vector<Cell> columns = columnsOf(layouts, layout, Q_Expedicao);
    core::OutputFile out(fileName);
    out.Open();
    QStringList cells;
    for (const Cell& c : columns)
        cells << csvCell(c.heading);
    QByteArray chunk =
        QByteArrayLiteral("\xEF\xBB\xBF") + cells.join(QLatin1Char(';')).toUtf8() + "\r\n";
    qint64 rows = 0;
    for (Q_Expedicao.First(); !Q_Expedicao.Eof(); Q_Expedicao.Next(), ++rows) {
        cells.clear();
        for (const Cell& c : columns)
            cells << csvValue(valueOf(*c.field, c.kind), c.kind);
        chunk += cells.join(QLatin1Char(';')).toUtf8() + "\r\n";
        if (chunk.size() > (1 << 20)) {
            out.Write(chunk);
            chunk.clear();
        }
    }
    out.Write(chunk);
    out.Commit();
    return rows;
}

qint64 ExportaXlsx(ShippingLayouts& layouts, ShippingLayout layout, db::TQuery& Q_Expedicao,
                   db::TQuery& Q_ResumoAbate, const QString& fileName) {
    const std::vector<Cell> columns = columnsOf(layouts, layout, Q_Expedicao);
    core::OutputFile out(fileName);
    out.Open(); // a file that cannot be written fails before the work

    // The workbook is written by libxlsxwriter to a private file, then copied
    // through the output file.
    QTemporaryFile temp;
    if (!temp.open())
        out.Fail(temp.errorString());
    temp.close();
    const QByteArray path = QFile::encodeName(temp.fileName());
    const CNumericLocale numbers; // outlives the workbook, closed below or by its closer
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are finished
    std::unique_ptr<lxw_workbook, WorkbookCloser> book(
        workbook_new_opt(path.constData(), &options));
    if (!book)
        out.Fail(QStringLiteral("a planilha não pôde ser criada"));

    const QByteArray title = layouts.Painel().nomeRelatorio.toUtf8();
    const QByteArray author = GetUsuario().toUtf8();
    const QByteArray subject = (s("Relatório de Expedição - ") + layouts.Painel().empresa).toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(title.constData());
    properties.author = const_cast<char*>(author.constData());
    properties.subject = const_cast<char*>(subject.constData());
    properties.created = std::time(nullptr);

    Sheet::Formats f{};
    f.bold = workbook_add_format(book.get());
    format_set_bold(f.bold);
    f.weight = workbook_add_format(book.get());
    format_set_num_format(f.weight, "#,##0.000");
    f.whole = workbook_add_format(book.get());
    format_set_num_format(f.whole, "0");
    f.date = workbook_add_format(book.get());
    format_set_num_format(f.date, "dd/mm/yyyy");
    f.dateTime = workbook_add_format(book.get());
    format_set_num_format(f.dateTime, "dd/mm/yyyy hh:mm:ss");

    Sheet sheet(workbook_add_worksheet(book.get(), "Expedição"), out);
    sheet.check(workbook_set_properties(book.get(), &properties));
    lxw_row_t row = 0;
    for (const auto& [caption, value] : layouts.ResumoDoFiltro(layout)) {
        sheet.Text(row, 0, caption, f.bold);
        if (!value.isEmpty())
            sheet.Text(row, 1, value);
        ++row;
    }
    ++row;
    const lxw_row_t headingRow = row;
    for (std::size_t i = 0; i < columns.size(); ++i)
        sheet.Text(row, lxw_col_t(i), columns[i].heading, f.bold);
    ++row;
    const lxw_row_t firstRow = row;
    for (Q_Expedicao.First(); !Q_Expedicao.Eof(); Q_Expedicao.Next(), ++row)
        for (std::size_t i = 0; i < columns.size(); ++i)
            sheet.Put(row, lxw_col_t(i), valueOf(*columns[i].field, columns[i].kind),
                      columns[i].kind, f);
    const qint64 rows = row - firstRow;
    worksheet_freeze_panes(sheet.Handle(), headingRow + 1, 0);
    sheet.check(worksheet_autofilter(sheet.Handle(), headingRow, 0, std::max(headingRow, row - 1),
                                     lxw_col_t(columns.size() - 1)));
    sheet.SetWidths();

    // The slaughter-lot summary under the headings it prints with.
    Sheet lots(workbook_add_worksheet(book.get(), "Resumo de abate"), out);
    const std::vector<ShippingColumn> lotColumns = ShippingLayouts::ColunasResumoAbate();
    std::vector<const db::TField*> lotFields;
    for (std::size_t i = 0; i < lotColumns.size(); ++i) {
        lots.Text(0, lxw_col_t(i), lotColumns[i].heading, f.bold);
        lotFields.push_back(&Q_ResumoAbate.FieldByName(lotColumns[i].field));
    }
    row = 1;
    for (Q_ResumoAbate.First(); !Q_ResumoAbate.Eof(); Q_ResumoAbate.Next(), ++row)
        for (std::size_t i = 0; i < lotColumns.size(); ++i)
            lots.Put(row, lxw_col_t(i), valueOf(*lotFields[i], lotColumns[i].kind),
                     lotColumns[i].kind, f);
    // The validity range the summary prints under the rows.
    Q_ResumoAbate.First();
    if (!Q_ResumoAbate.Eof()) {
        ++row;
        lots.Text(row, 0, s("Fecha vencimiento desde:."), f.bold);
        lots.Put(row, 1,
                 valueOf(Q_ResumoAbate.FieldByName(QStringLiteral("menor_data_validade")),
                         ShippingColumn::Kind::Date),
                 ShippingColumn::Kind::Date, f);
        lots.Text(row, 2, s("hasta:"), f.bold);
        lots.Put(row, 3,
                 valueOf(Q_ResumoAbate.FieldByName(QStringLiteral("maior_data_validade")),
                         ShippingColumn::Kind::Date),
                 ShippingColumn::Kind::Date, f);
    }
    lots.SetWidths();

    sheet.check(workbook_close(book.release()));
    QFile written(temp.fileName());
    if (!written.open(QIODevice::ReadOnly))
        out.Fail(written.errorString());
    QByteArray bytes;
    while (!(bytes = written.read(1 << 20)).isEmpty())
        out.Write(bytes);
    out.Commit();
    return rows;
}

void ExportaPlanilha(ShippingLayouts& layouts, ShippingLayout layout, db::TQuery& Q_Expedicao,
                     db::TQuery& Q_ResumoAbate, const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        ExportaCsv(layouts, layout, Q_Expedicao, fileName);
    else
        ExportaXlsx(layouts, layout, Q_Expedicao, Q_ResumoAbate, fileName);
}

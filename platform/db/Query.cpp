#include "db/Query.h"

#include "Convert_p.h"
#include "RowStore_p.h"
#include "core/Exception.h"
#include "core/Progress.h"
#include "db/Database.h"
#include "db/Driver.h"
#include "db/SqlParams.h"

#include <QHash>
#include <QMetaMethod>
#include <algorithm>
#include <climits>

namespace db {

namespace {

QString paramWhat(const QString& name) {
    return QStringLiteral("Parameter '%1'").arg(name);
}

} // namespace

// ---------------------------------------------------------------------------
// TParam

void TParam::SetDataType(FieldType type) {
    type_ = type;
}

void TParam::SetValue(const QVariant& value) {
    value_ = value;
    if (type_ == FieldType::Unknown)
        type_ = detail::typeOfVariant(value);
}

void TParam::SetAsFloat(double value) {
    type_ = FieldType::Float;
    value_ = value;
}

void TParam::SetAsInteger(qint64 value) {
    type_ = FieldType::Integer;
    value_ = static_cast<qlonglong>(value);
}

void TParam::SetAsString(const QString& value) {
    type_ = FieldType::String;
    value_ = value;
}

void TParam::SetAsDate(const QDate& value) {
    type_ = FieldType::Date;
    value_ = value.isValid() ? QVariant(value) : QVariant();
}

void TParam::SetAsDateTime(const QDateTime& value) {
    type_ = FieldType::DateTime;
    const QDateTime wall = WallClock(value);
    value_ = wall.isValid() ? QVariant(wall) : QVariant();
}

double TParam::AsFloat() const {
    return detail::variantToFloat(value_, paramWhat(name_));
}

QString TParam::AsString() const {
    return detail::variantToString(value_, type_);
}

// ---------------------------------------------------------------------------
// TQuery internals

struct TQuery::Private {
    TQuery* q = nullptr;
    QString databaseName;
    QString sessionName = QStringLiteral("Default");
    StringList sql;
    bool paramsDirty = true;
    std::vector<std::unique_ptr<TParam>> params;
    // The parameters by case-folded name: a statement may carry thousands.
    QHash<QString, TParam*> paramIndex;

    TDatabase* database = nullptr;     // while open
    std::unique_ptr<Statement> cursor; // while rows are still to come
    std::vector<std::unique_ptr<TField>> fields;
    detail::RowStore store;
    bool active = false;
    bool fetchedAll = true;
    bool bof = true;
    bool eof = true;
    int current = -1;
    qint64 rowsAffected = 0;
    bool uniDirectional = false;
    int firstHeld = 0; // rows before it are let go of (unidirectional)

    // Where the cells of the current row start, for the fields to read (see
    // detail::CurrentRow): found once per row, and at once when the walk
    // moves to the row just fetched (the store noted where its cells start).
    // Forgotten whenever the current row or the store's note changes.
    detail::CurrentRow located;
    std::vector<std::uint32_t> ownOffsets;

    // Whether anyone listens to the per-row signals (see connectNotify).
    int scrolledListeners = 0;
    int rowsFetchedListeners = 0;

    QString displayName() const {
        return q->objectName().isEmpty() ? QStringLiteral("Query") : q->objectName();
    }
    [[noreturn]] void closedError() const {
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                                 .arg(displayName()));
    }
    void requireActive() const {
        if (!active)
            closedError();
    }
    void requireInactive(const char* what) const {
        if (active)
            throw EDatabaseError(QStringLiteral("%1: Cannot change the %2 of an open dataset")
                                     .arg(displayName(), QLatin1String(what)));
    }

    void ensureParams();
    TDatabase& findDatabase() const;
    std::vector<BoundValue> boundValues();
    void setUpFields(const std::vector<ColumnInfo>& columns);
    bool fetchOne();
    void fetchUpTo(int count);

    // The start of a cell of the current row, finding where the row's cells
    // start when that is not known yet (a NULL cell on an empty result).
    const char* locateCell(int column);
    detail::Cell decodedCell(int column) {
        detail::Cell c;
        detail::RowStore::Decode(locateCell(column), c);
        return c;
    }
    [[noreturn]] void goneError() const {
        throw EDatabaseError(QStringLiteral("%1: the rows behind the current one of a "
                                            "unidirectional dataset are no longer held")
                                 .arg(displayName()));
    }
    void requireHeld(int row) const {
        if (row < firstHeld)
            goneError();
    }
    void moveTo(int row) {
        requireHeld(row);
        if (uniDirectional && row > firstHeld) {
            store.ReleaseBefore(row);
            firstHeld = row;
        }
        if (row != current) {
            current = row;
            // Where the cells start is known at once for the row just fetched
            // (the store noted it); for any other it is found when read.
            located.offsets = store.NotedStarts(row);
            located.start = located.offsets ? store.RowStart(row) : nullptr;
            // A walk over a big result moves millions of times: only signal
            // when someone listens.
            if (scrolledListeners > 0)
                emit q->Scrolled();
        }
    }
    void rowsFetched() {
        if (rowsFetchedListeners > 0)
            emit q->RowsFetched();
    }
};

const char* TQuery::Private::locateCell(int column) {
    static const char null = static_cast<char>(detail::RowStore::TagNull);
    if (!active)
        closedError();
    if (current < 0)
        return &null;
    if (!located.start) {
        located.start = store.RowStart(current);
        located.offsets = store.CellOffsets(current, static_cast<int>(fields.size()), ownOffsets);
    }
    return located.start + located.offsets[column];
}

void TQuery::Private::ensureParams() {
    if (!paramsDirty)
        return;
    const std::vector<SqlParamRef> refs = FindSqlParams(sql.Text());
    // A parameter that keeps its name keeps its type and value.
    QHash<QString, std::unique_ptr<TParam>*> old;
    old.reserve(static_cast<qsizetype>(params.size()));
    for (auto& p : params)
        old.insert(p->Name().toCaseFolded(), &p);
    std::vector<std::unique_ptr<TParam>> fresh;
    QHash<QString, TParam*> index;
    for (const SqlParamRef& ref : refs) {
        const QString key = ref.name.toCaseFolded();
        if (index.contains(key))
            continue;
        std::unique_ptr<TParam>* kept = old.value(key);
        fresh.push_back(kept && *kept ? std::move(*kept) : std::make_unique<TParam>(ref.name));
        index.insert(key, fresh.back().get());
    }
    params = std::move(fresh);
    paramIndex = std::move(index);
    paramsDirty = false;
}

TDatabase& TQuery::Private::findDatabase() const {
    if (databaseName.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: no database name given").arg(displayName()));
    TDatabase* db = TDatabase::FindDatabase(sessionName, databaseName);
    if (!db)
        throw EDatabaseError(QStringLiteral("Database '%1' not found").arg(databaseName));
    return *db;
}

std::vector<BoundValue> TQuery::Private::boundValues() {
    ensureParams();
    std::vector<BoundValue> values;
    values.reserve(params.size());
    for (const auto& p : params) {
        const QString what = paramWhat(p->Name());
        BoundValue b;
        b.name = p->Name().toUpper();
        b.type = p->DataType();
        const QVariant& v = p->Value();
        if (b.type == FieldType::Unknown) {
            if (v.isNull())
                throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(p->Name()));
            b.type = detail::typeOfVariant(v);
        }
        if (!v.isNull()) {
            switch (b.type) {
            case FieldType::Float:
                b.value = detail::variantToFloat(v, what);
                break;
            case FieldType::Integer:
                b.value = static_cast<qlonglong>(detail::variantToInteger(v, what));
                break;
            case FieldType::Date:
            case FieldType::DateTime:
                b.value = detail::variantToDateTime(v, what, b.type == FieldType::Date);
                break;
            case FieldType::Blob:
                b.value =
                    v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
                break;
            default:
                b.type = FieldType::String;
                b.value = detail::variantToString(v, p->DataType());
            }
        }
        values.push_back(std::move(b));
    }
    return values;
}

void TQuery::Private::setUpFields(const std::vector<ColumnInfo>& columns) {
    // Fields of the same shape as the last time are kept, so a reference to one
    // stays good across a re-open of the same statement.
    bool same = fields.size() == columns.size();
    for (std::size_t i = 0; same && i < columns.size(); ++i)
        same =
            fields[i]->FieldName() == columns[i].name && fields[i]->DataType() == columns[i].type;
    if (same) {
        for (auto& f : fields)
            f->SetDisplayFormat(QString());
        return;
    }
    fields.clear();
    for (std::size_t i = 0; i < columns.size(); ++i)
        fields.emplace_back(
            new TField(q, &located, static_cast<int>(i), columns[i].name, columns[i].type));
}

bool TQuery::Private::fetchOne() {
    if (fetchedAll || !cursor)
        return false;
    // The store's note of where the cells start moves on to the new row.
    located = {};
    store.BeginRow();
    bool got = false;
    try {
        got = cursor->Fetch(store);
    } catch (...) {
        // The rows so far stay; the result ends here.
        store.AbortRow();
        cursor.reset();
        fetchedAll = true;
        throw;
    }
    if (got) {
        store.CommitRow();
        core::Progress::Tick(core::ProgressStage::Query);
        return true;
    }
    store.AbortRow();
    // Done: let go of the server cursor at once.
    cursor.reset();
    fetchedAll = true;
    return false;
}

void TQuery::Private::fetchUpTo(int count) {
    const int before = store.Count();
    try {
        while (store.Count() < count && fetchOne()) {
        }
    } catch (...) {
        if (store.Count() != before)
            rowsFetched();
        throw;
    }
    if (store.Count() != before)
        rowsFetched();
}

// ---------------------------------------------------------------------------
// TQuery

TQuery::TQuery(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {
    d->q = this;
    d->sql.OnChange = [this] {
        Close();
        d->paramsDirty = true;
    };
}

TQuery::~TQuery() {
    // No events while going away: AfterClose and Closed are for live queries.
    d->cursor.reset();
    if (d->database)
        d->database->DetachQuery(this);
}

void TQuery::connectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&TQuery::Scrolled))
        ++d->scrolledListeners;
    else if (signal == QMetaMethod::fromSignal(&TQuery::RowsFetched))
        ++d->rowsFetchedListeners;
}

void TQuery::disconnectNotify(const QMetaMethod& signal) {
    // An invalid method stands for all signals.
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&TQuery::Scrolled))
        d->scrolledListeners = std::max(0, d->scrolledListeners - 1);
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&TQuery::RowsFetched))
        d->rowsFetchedListeners = std::max(0, d->rowsFetchedListeners - 1);
}

const QString& TQuery::DatabaseName() const {
    return d->databaseName;
}

void TQuery::SetDatabaseName(const QString& name) {
    if (name == d->databaseName)
        return;
    d->requireInactive("database name");
    d->databaseName = name;
}

const QString& TQuery::SessionName() const {
    return d->sessionName;
}

void TQuery::SetSessionName(const QString& name) {
    if (name == d->sessionName)
        return;
    d->requireInactive("session name");
    d->sessionName = name;
}

StringList& TQuery::SQL() {
    return d->sql;
}
const StringList& TQuery::SQL() const {
    return d->sql;
}

int TQuery::ParamCount() const {
    d->ensureParams();
    return static_cast<int>(d->params.size());
}

TParam& TQuery::Params(int index) {
    d->ensureParams();
    if (index < 0 || index >= static_cast<int>(d->params.size()))
        throw EDatabaseError(
            QStringLiteral("%1: parameter index %2 out of range").arg(d->displayName()).arg(index));
    return *d->params[static_cast<std::size_t>(index)];
}

TParam* TQuery::FindParam(const QString& name) {
    d->ensureParams();
    return d->paramIndex.value(name.toCaseFolded());
}

TParam& TQuery::ParamByName(const QString& name) {
    if (TParam* p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void TQuery::Open() {
    if (d->active)
        return;
    const QString text = d->sql.Text();
    if (text.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("%1: no SQL statement").arg(d->displayName()));
    // Values are checked before anything reaches the server.
    const std::vector<BoundValue> values = d->boundValues();
    TDatabase& database = d->findDatabase();
    Connection& connection = database.EnsureConnection();
    std::unique_ptr<Statement> statement = connection.Prepare(text);
    statement->Execute(values, ExecuteFor::Rows);

    d->setUpFields(statement->Columns());
    d->store.SetColumns(static_cast<int>(d->fields.size()));
    d->cursor = std::move(statement);
    d->fetchedAll = false;
    d->located = {};
    d->rowsAffected = 0;
    try {
        d->fetchOne();
    } catch (...) {
        d->cursor.reset();
        d->store.Clear();
        d->fetchedAll = true;
        throw;
    }
    d->database = &database;
    database.AttachQuery(this);
    d->firstHeld = 0;
    d->active = true;
    d->current = d->store.Count() > 0 ? 0 : -1;
    d->bof = true;
    d->eof = d->store.Count() == 0;
    emit Opened();
    if (AfterOpen)
        AfterOpen(*this);
}

void TQuery::ExecSQL() {
    Close();
    const QString text = d->sql.Text();
    if (text.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("%1: no SQL statement").arg(d->displayName()));
    const std::vector<BoundValue> values = d->boundValues();
    TDatabase& database = d->findDatabase();
    Connection& connection = database.EnsureConnection();
    std::unique_ptr<Statement> statement = connection.Prepare(text);
    d->rowsAffected = 0;
    statement->Execute(values, ExecuteFor::Command);
    d->rowsAffected = statement->RowsAffected();
}

void TQuery::Close() {
    d->cursor.reset();
    if (d->database) {
        d->database->DetachQuery(this);
        d->database = nullptr;
    }
    const bool wasActive = d->active;
    d->active = false;
    d->store.Clear();
    d->fetchedAll = true;
    d->current = -1;
    d->firstHeld = 0;
    d->located = {};
    d->bof = d->eof = true;
    if (wasActive) {
        emit Closed();
        if (AfterClose)
            AfterClose(*this);
    }
}

bool TQuery::Active() const {
    return d->active;
}

qint64 TQuery::RowsAffected() const {
    return d->rowsAffected;
}

void TQuery::First() {
    d->requireActive();
    d->requireHeld(0);
    d->eof = d->store.Count() == 0;
    d->bof = true;
    if (d->store.Count() > 0)
        d->moveTo(0);
}

void TQuery::Next() {
    d->requireActive();
    if (d->eof)
        return;
    const bool fetched = d->current + 1 >= d->store.Count() && d->fetchOne();
    if (fetched)
        d->rowsFetched();
    if (d->current + 1 < d->store.Count()) {
        d->bof = false;
        d->moveTo(d->current + 1);
    } else {
        d->eof = true;
    }
}

void TQuery::Prior() {
    d->requireActive();
    if (d->current > 0) {
        d->requireHeld(d->current - 1);
        d->eof = false;
        d->bof = false;
        d->moveTo(d->current - 1);
    } else {
        d->bof = true;
    }
}

void TQuery::Last() {
    d->requireActive();
    d->fetchUpTo(INT_MAX);
    const int count = d->store.Count();
    d->eof = true;
    d->bof = count == 0;
    if (count > 0)
        d->moveTo(count - 1);
}

int TQuery::MoveBy(int distance) {
    d->requireActive();
    int moved = 0;
    while (distance > 0 && !Eof()) {
        const int before = d->current;
        Next();
        if (d->current == before)
            break;
        --distance;
        ++moved;
    }
    while (distance < 0) {
        const int before = d->current;
        Prior();
        if (d->current == before)
            break;
        ++distance;
        --moved;
    }
    return moved;
}

bool TQuery::Eof() const {
    return !d->active || d->eof;
}

bool TQuery::Bof() const {
    return !d->active || d->bof;
}

bool TQuery::IsEmpty() const {
    return !d->active || d->store.Count() == 0;
}

int TQuery::RecordCount() {
    d->requireActive();
    d->fetchUpTo(INT_MAX);
    return d->store.Count();
}

int TQuery::RecNo() const {
    return d->active ? d->current + 1 : 0;
}

void TQuery::SetRecNo(int recNo) {
    d->requireActive();
    d->fetchUpTo(recNo);
    const int count = d->store.Count();
    if (count == 0)
        return;
    const int row = std::clamp(recNo, 1, count) - 1;
    d->requireHeld(row);
    d->bof = false;
    d->eof = false;
    d->moveTo(row);
}

int TQuery::FetchedCount() const {
    return d->active ? d->store.Count() : 0;
}

bool TQuery::FetchedAll() const {
    return !d->active || d->fetchedAll;
}

void TQuery::FetchUpTo(int count) {
    d->requireActive();
    d->fetchUpTo(count);
}

bool TQuery::UniDirectional() const {
    return d->uniDirectional;
}

void TQuery::SetUniDirectional(bool uniDirectional) {
    d->uniDirectional = uniDirectional;
}

int TQuery::FieldCount() const {
    return d->active ? static_cast<int>(d->fields.size()) : 0;
}

TField& TQuery::Fields(int index) {
    d->requireActive();
    if (index < 0 || index >= static_cast<int>(d->fields.size()))
        throw EDatabaseError(
            QStringLiteral("%1: field index %2 out of range").arg(d->displayName()).arg(index));
    return *d->fields[static_cast<std::size_t>(index)];
}

TField* TQuery::FindField(const QString& name) {
    if (!d->active)
        return nullptr;
    // Qt's case-insensitive comparison folds case for every script, so
    // accented letters match their capitals too.
    for (const auto& f : d->fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField& TQuery::FieldByName(const QString& name) {
    d->requireActive();
    if (TField* f = FindField(name))
        return *f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

QVariant TQuery::CellValue(int row, int column) const {
    if (!d->active || row < 0 || row >= d->store.Count() || column < 0 ||
        column >= static_cast<int>(d->fields.size()))
        return QVariant();
    d->requireHeld(row);
    return detail::cellToVariant(d->store.At(row, column));
}

QString TQuery::CellText(int row, int column) const {
    if (!d->active || row < 0 || row >= d->store.Count() || column < 0 ||
        column >= static_cast<int>(d->fields.size()))
        return QString();
    d->requireHeld(row);
    const TField& f = *d->fields[static_cast<std::size_t>(column)];
    return detail::cellDisplayText(d->store.At(row, column), f.DataType(), f.DisplayFormat());
}

// ---------------------------------------------------------------------------
// TField

TField::TField(TQuery* query, const detail::CurrentRow* row, int index, QString name,
               FieldType type)
    : row_(row), index_(index), type_(type), dateTime_(WallClockFromSeconds(0)), query_(query),
      name_(std::move(name)) {}

const char* TField::locate() const {
    return query_->d->locateCell(index_);
}

// The getters' usual cases are inline (Query.h); the rest of each is here.

namespace {

detail::Cell decoded(const char* cell) {
    detail::Cell c;
    detail::RowStore::Decode(cell, c);
    return c;
}

} // namespace

QString TField::stringOf(const char* cell) const {
    return detail::cellToString(decoded(cell), type_);
}

QString TField::newText(const char* data, qsizetype size, bool ascii) const {
    // Assigning into the kept text reuses its buffer when no copy is out.
    if (ascii)
        text_ = QLatin1StringView(data, size); // widening, no UTF-8 decoding
    else
        text_ = QString::fromUtf8(data, size);
    // Short texts are the ones that repeat; longer ones are not compared.
    if (size <= kKeptTextBytes) {
        std::memcpy(textBytes_, data, static_cast<std::size_t>(size));
        textSize_ = static_cast<std::int8_t>(size);
    } else {
        textSize_ = -1;
    }
    return text_;
}

double TField::floatOf(const char* cell) const {
    return detail::cellToFloat(decoded(cell), name_);
}

qint64 TField::integerOf(const char* cell) const {
    return detail::cellToInteger(decoded(cell), name_);
}

QDateTime TField::dateTimeOf(const char* cell) const {
    return detail::cellToDateTime(decoded(cell), name_);
}

QDateTime TField::newDateTime(qint64 seconds) const {
    // Setting the time on the kept UTC value keeps it in its compact form: no
    // allocation, no time-zone lookup. Values beyond any calendar the store
    // holds take the general road and are not kept.
    constexpr qint64 kSetsSafely = Q_INT64_C(1) << 40; // seconds: ±34,000 years
    if (seconds <= -kSetsSafely || seconds >= kSetsSafely)
        return WallClockFromSeconds(seconds);
    dateTime_.setMSecsSinceEpoch(seconds * 1000);
    dateTimeSeconds_ = seconds;
    return dateTime_;
}

QVariant TField::AsVariant() const {
    return detail::cellToVariant(query_->d->decodedCell(index_));
}

QByteArray TField::AsBytes() const {
    return detail::cellToBytes(query_->d->decodedCell(index_), type_);
}

QString TField::DisplayText() const {
    return detail::cellDisplayText(query_->d->decodedCell(index_), type_, displayFormat_);
}

} // namespace db

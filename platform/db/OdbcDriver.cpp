/*
 * Runs the layer's statements on any ODBC data source through unixODBC. Connect logs on and hands
 * back a connection that owns the ODBC handles and a dialect, which may rewrite statement text,
 * adjust values and word errors. Execute translates the text, prepares it, binds the parameters,
 * runs it and lays out a column-wise block; Fetch then walks that block row by row and refills it
 * when it is used up. Long values bypass the block and are read in chunks. ODBC keeps raw pointers
 * into a statement's buffers, so these must stay put between binding and use.
 */
#include "db/OdbcDriver.h"

#include "Convert_p.h"
#include "RowStore_p.h"
#include "db/SqlParams.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <string>
#include <typeinfo>
#include <unordered_set>

// unixODBC's wide characters are UTF-16 code units.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));

namespace db {

namespace {

// Row buffers of one block: big enough that a fetch call brings many rows,
// small enough to stay in the cache.
constexpr std::size_t kBlockBytes = 256 * 1024;
// Caps narrow rows: a single integer column costs 16 bytes a row (value and indicator), for which
// the block alone would allow 16384 rows.
constexpr SQLULEN kMaxBlockRows = 512;
// Texts declared up to this many characters are bound; longer ones, and
// texts of unknown length, are read value by value.
constexpr SQLULEN kMaxBoundChars = 4000;
// Bytes one SQLGetData call brings of a long value.
constexpr std::size_t kChunkBytes = 32 * 1024;
// Buffers that grew beyond this for one long value are given back after it.
constexpr std::size_t kKeepBytes = 1024 * 1024;

// Points into the string's own zero-terminated buffer, so the result is good only while that
// string lives unchanged. Don't keep it past the call it is made for.
const SQLWCHAR* wide(const QString& text) {
    return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}

// Copies exactly the given number of code units and looks for no terminator; the caller must have
// limited the count to what its buffer holds.
QString fromWide(const SQLWCHAR* text, qsizetype units) {
    return QString(reinterpret_cast<const QChar*>(text), units);
}

EDatabaseError usageError(const QString& message) {
    return EDatabaseError(message);
}

// "[unixODBC][Driver Manager]Data source name not found" -> "Data source ...".
QString withoutTags(QString message) {
    // Each turn drops one leading tag, so "[A][B] text" becomes "[B] text" and then "text". A '['
    // that is never closed belongs to the message and stays.
    for (;;) {
        const QString trimmed = message.trimmed();
        if (!trimmed.startsWith(QLatin1Char('[')))
            return trimmed;
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close < 0)
            return trimmed;
        message = trimmed.mid(close + 1);
    }
}

// Must run before another call on the same handle, since ODBC discards the records of the previous
// call then. Records count from 1; the loop ends at the first one that is absent, or after eight.
std::vector<OdbcDiagnostic> readDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<OdbcDiagnostic> found;
    for (SQLSMALLINT record = 1; record <= 8; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(1024);
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, text.data(),
                                      static_cast<SQLSMALLINT>(text.size()), &length);
        // A message longer than the buffer comes back cut, with its full length in `length`. The
        // same record is then read again with room for that length and the terminator.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
            text.resize(static_cast<std::size_t>(length) + 1);
            rc = SQLGetDiagRecW(handleType, handle, record, state, &native, text.data(),
                                static_cast<SQLSMALLINT>(text.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc))
            break;
        // Limits the count to what the buffer holds without its terminator, in case the reported
        // length is still larger.
        const qsizetype units =
            std::min<qsizetype>(length, static_cast<qsizetype>(text.size()) - 1);
        found.push_back({fromWide(state, 5), static_cast<int>(native),
                         withoutTags(fromWide(text.data(), units))});
    }
    // The result is never empty: OdbcDialect::MapError takes the first record without checking.
    if (found.empty())
        found.push_back({QStringLiteral("HY000"), 0,
                         QStringLiteral("The ODBC call failed and gave no diagnostic record")});
    return found;
}

// Wall-clock seconds of a timestamp (fractions dropped).
qint64 timestampSeconds(const SQL_TIMESTAMP_STRUCT& t) {
    // Days since 1970 come from the Julian day difference, so no time zone enters: 1970-01-02
    // 01:00:00 gives 86400 + 3600 = 90000, and 1969-12-31 23:59:59 gives -1. A date QDate rejects
    // counts as day 0, with its time of day kept.
    static const qint64 epoch = QDate(1970, 1, 1).toJulianDay();
    const QDate day(t.year, t.month, t.day);
    const qint64 days = day.isValid() ? day.toJulianDay() - epoch : 0;
    return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// UTF-16 to UTF-8 into `out` (grown as needed); the number of bytes written.
// A lone surrogate becomes U+FFFD.
std::size_t toUtf8(const char16_t* p, std::size_t units, std::vector<char>& out) {
    // Three bytes per unit cover the worst case: a unit on its own takes at most three, and a
    // surrogate pair takes four for its two units. The buffer only grows here, so its size says
    // nothing about the text; callers use the returned count.
    if (out.size() < units * 3)
        out.resize(units * 3);
    char* o = out.data();
    std::size_t i = 0;
    // Plain ASCII up to the first other character goes through this short loop; the general loop
    // below takes over from the same position.
    for (; i < units && p[i] < 0x80; ++i)
        *o++ = static_cast<char>(p[i]);
    for (; i < units; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            continue;
        }
        if (c < 0x800) {
            *o++ = static_cast<char>(0xc0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3f));
            continue;
        }
        // A high surrogate followed by a low one makes a single character: D83D DE00 becomes
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80. The ++i consumes the
        // second unit. The bound on i + 1 comes first, so a high surrogate at the end of the text
        // reads nothing behind it and falls through to the replacement below.
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < units && p[i + 1] >= 0xdc00 &&
            p[i + 1] <= 0xdfff) {
            c = 0x10000 + ((c - 0xd800) << 10) + (p[++i] - 0xdc00);
            *o++ = static_cast<char>(0xf0 | (c >> 18));
            *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            *o++ = static_cast<char>(0x80 | (c & 0x3f));
            continue;
        }
        if (c >= 0xd800 && c <= 0xdfff)
            c = 0xfffd;
        *o++ = static_cast<char>(0xe0 | (c >> 12));
        *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        *o++ = static_cast<char>(0x80 | (c & 0x3f));
    }
    return static_cast<std::size_t>(o - out.data());
}

// The types whose declared size counts characters and can therefore size a bound buffer. The long
// types are missing on purpose of describeColumns, which reads them piece by piece.
bool isCharacterType(SQLSMALLINT type) {
    return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_WCHAR || type == SQL_WVARCHAR;
}

// The attributes of a connection string ("DSN=X;UID=Y"), in order, without
// UID and PWD: the logon brings its own.
QStringList attributesWithoutLogon(const QString& server) {
    // Without an '=' the whole text is a data source name: "PRODUCAO" becomes "DSN=PRODUCAO".
    // "DSN=PRODUCAO;UID=ana" is reduced to the same single attribute, so dsnAlone recognises both.
    if (!server.contains(QLatin1Char('=')))
        return {QStringLiteral("DSN=") + server};
    QStringList kept;
    for (const QString& part : server.split(QLatin1Char(';'))) {
        const QString attribute = part.trimmed();
        const QString key = attribute.section(QLatin1Char('='), 0, 0).trimmed();
        if (attribute.isEmpty() || key.compare(QLatin1String("UID"), Qt::CaseInsensitive) == 0 ||
            key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0)
            continue;
        kept << attribute;
    }
    return kept;
}

// The DSN when the data source is named by it alone ("PRODUCAO",
// "DSN=PRODUCAO;"), else an empty text.
QString dsnAlone(const QStringList& attributes) {
    // A second attribute, such as a database, cannot be passed to SQLConnectW, so such a source
    // goes by connection string.
    if (attributes.size() != 1)
        return QString();
    const QString key = attributes.front().section(QLatin1Char('='), 0, 0).trimmed();
    if (key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) != 0)
        return QString();
    return attributes.front().section(QLatin1Char('='), 1).trimmed();
}

// The connection string with the logon's UID and PWD. Drivers split
// connection strings at every ';' (the SQLite one ignores braces), so a value
// holding one could name further attributes: such a logon goes by DSN alone.
QString connectionString(const QStringList& attributes, const QString& user,
                         const QString& password) {
    for (const QString& value : {user, password})
        if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
            value.contains(QLatin1Char('}')))
            throw EDatabaseError(QStringLiteral(
                "The user name or the password holds ';', '{' or '}', which an ODBC connection "
                "string cannot carry safely: name the data source by its DSN alone"));
    // An empty user or password leaves its attribute out altogether: "Driver=X;Database=Y" with
    // user "ana" and no password gives "Driver=X;Database=Y;UID=ana;".
    QStringList all = attributes;
    if (!user.isEmpty())
        all << QStringLiteral("UID=") + user;
    if (!password.isEmpty())
        all << QStringLiteral("PWD=") + password;
    return all.join(QLatin1Char(';')) + QLatin1Char(';');
}

// UTF-8 as this thread's character set while it lives.
class Utf8Locale {
public:
    // Does nothing when the thread already uses UTF-8 or when "C.UTF-8" cannot be had; utf8_ then
    // stays null and the destructor has nothing to undo. uselocale changes the calling thread
    // alone, so the object must be destroyed on the thread that made it.
    Utf8Locale() {
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
            return;
        utf8_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8_)
            previous_ = uselocale(utf8_);
    }
    ~Utf8Locale() {
        if (utf8_) {
            // The thread must leave the locale before it is freed; freeing one still in use is
            // undefined.
            uselocale(previous_);
            freelocale(utf8_);
        }
    }
    // A copy would restore and free the same locale a second time.
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t utf8_ = nullptr;
    locale_t previous_ = nullptr;
};

// How the cells of a result column are read.
enum class Read : std::uint8_t {
    Integer,   // SQL_C_SBIGINT
    Float,     // SQL_C_DOUBLE
    Timestamp, // SQL_C_TYPE_TIMESTAMP, handed on as wall-clock seconds
    Seconds,   // SQL_C_DOUBLE holding wall-clock seconds
    Text,      // SQL_C_WCHAR, handed on as UTF-8
    Binary,    // SQL_C_BINARY
};

// Used both for binding a column and for SQLGetData, so a column is asked for in the same C type
// whichever way it is read.
SQLSMALLINT cTypeOf(Read read) {
    switch (read) {
    case Read::Integer:
        return SQL_C_SBIGINT;
    case Read::Float:
    case Read::Seconds:
        return SQL_C_DOUBLE;
    case Read::Timestamp:
        return SQL_C_TYPE_TIMESTAMP;
    case Read::Text:
        return SQL_C_WCHAR;
    case Read::Binary:
        return SQL_C_BINARY;
    }
    return SQL_C_WCHAR;
}

// Where one column sits in the block. `data` and `indicators` are byte offsets that mean something
// for bound columns alone; a width of 0 marks a column read value by value.
struct OutColumn {
    Read read = Read::Text;
    bool bound = false;
    SQLLEN width = 0;           // bytes per row in the block
    std::size_t data = 0;       // offset of the column's values in the block
    std::size_t indicators = 0; // offset of its length indicators
};

// One bound parameter marker. Its buffers do not move while bound.
struct ParamSlot {
    // These four describe the parameter to ODBC: the C type of the buffer, the SQL type it is sent
    // as, and its column size and decimal digits.
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    // Of the value members that follow, the one matching cType is filled; the others keep their
    // defaults.
    double real = 0;
    SQLBIGINT whole = 0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    std::u16string text;
    QByteArray bytes;
    // A length in bytes for texts and blobs, or SQL_NULL_DATA. The driver reads it through its
    // address when the statement executes, not when it is bound.
    SQLLEN indicator = 0;
};

class OdbcStatement;

// Owns both ODBC handles and the dialect, but not its statements: it knows them by plain pointer
// so that it can free their handles before disconnecting. A plain dialect is there from the start,
// so errors can be mapped before SetDialect is called.
class OdbcConnection final : public Connection, public OdbcSession {
public:
    OdbcConnection(SQLHENV env, SQLHDBC dbc, QString userName)
        : env_(env), dbc_(dbc), userName_(std::move(userName)),
          dialect_(std::make_unique<OdbcDialect>()) {}
    ~OdbcConnection() override;

    void SetDialect(std::unique_ptr<OdbcDialect> dialect) { dialect_ = std::move(dialect); }
    OdbcDialect& Dialect() { return *dialect_; }
    SQLHDBC Dbc() const { return dbc_; }

    std::unique_ptr<Statement> Prepare(const QString& sql) override;
    std::unique_ptr<Statement> PrepareDirect(const QString& sql) override;
    QString UserName() const override;
    QString DbmsName() const override { return info(SQL_DBMS_NAME); }

    // Turns the handle's records into the exception the dialect chooses. Call it straight after
    // the failing call, while the records are still there.
    [[noreturn]] void Fail(SQLSMALLINT handleType, SQLHANDLE handle) {
        throw dialect_->MapError(readDiagnostics(handleType, handle));
    }

    // A statement enters itself on construction and leaves on destruction, which keeps the set
    // free of dead pointers.
    void Attach(OdbcStatement* s) { statements_.insert(s); }
    void Detach(OdbcStatement* s) { statements_.erase(s); }

private:
    // SQLGetInfoW reports the length in bytes, hence the division by two; the cap of 255 units
    // leaves out the terminator of a full buffer. A failed call gives an empty text.
    QString info(SQLUSMALLINT what) const {
        SQLWCHAR text[256] = {};
        SQLSMALLINT bytes = 0;
        if (!SQL_SUCCEEDED(SQLGetInfoW(dbc_, what, text, sizeof text, &bytes)))
            return QString();
        return fromWide(text, std::min<qsizetype>(bytes / 2, 255));
    }

    SQLHENV env_;
    SQLHDBC dbc_;
    QString userName_;
    std::unique_ptr<OdbcDialect> dialect_;
    std::unordered_set<OdbcStatement*> statements_;
};

// Keeps one ODBC statement handle across executions. Reset closes the cursor but leaves the
// prepared text, so running the same translated text again costs no new prepare. ODBC holds the
// addresses of slots_, block_, rowStatus_ and fetchedRows_, so the object must not be moved or
// copied while its handle is in use.
class OdbcStatement final : public Statement {
public:
    OdbcStatement(OdbcConnection* connection, QString sql, bool direct)
        : connection_(connection), sql_(std::move(sql)), direct_(direct) {
        connection_->Attach(this);
    }
    ~OdbcStatement() override {
        // An orphaned statement has neither handle nor connection left, so both steps are skipped
        // for it.
        freeHandle();
        if (connection_)
            connection_->Detach(this);
    }

    void Execute(const std::vector<BoundValue>& params, ExecuteFor purpose) override;
    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Fetch(RowSink& sink) override;
    qint64 RowsAffected() const override { return rowsAffected_; }
    // SQL_CLOSE drops pending rows but keeps the prepared statement and its bindings. columns_ is
    // left alone, so Columns() still answers after the last row. Calling it twice is harmless,
    // since the flag is cleared the first time.
    void Reset() override {
        if (cursorOpen_ && stmt_)
            SQLFreeStmt(stmt_, SQL_CLOSE);
        cursorOpen_ = false;
        fetchedRows_ = nextRow_ = 0;
    }

    // The connection is closing: its statement handles go first.
    void Orphan() {
        // Does not call Detach: the connection is walking its set of statements at this moment,
        // and erasing from it would break that loop. Later calls that need the connection throw
        // from connection().
        freeHandle();
        connection_ = nullptr;
    }

    qint64 BufferBytes() const {
        return static_cast<qint64>(block_.size() * sizeof(std::uint64_t) +
                                   rowStatus_.capacity() * sizeof(SQLUSMALLINT) +
                                   chunk_.capacity() + wideValue_.capacity() * sizeof(char16_t) +
                                   bytesValue_.capacity() + utf8_.capacity());
    }

private:
    // The gate for whatever needs the connection: after Orphan it throws instead of following a
    // null pointer.
    OdbcConnection& connection() {
        if (!connection_)
            throw usageError(QStringLiteral("The connection of this statement is closed"));
        return *connection_;
    }
    [[noreturn]] void fail() { connection().Fail(SQL_HANDLE_STMT, stmt_); }
    void check(SQLRETURN rc) {
        if (!SQL_SUCCEEDED(rc))
            fail();
    }
    // Forgetting the prepared text goes with the handle: the text describes what that handle holds
    // and is worthless without it.
    void freeHandle() {
        if (stmt_) {
            SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
            stmt_ = nullptr;
        }
        cursorOpen_ = false;
        preparedText_.clear();
    }
    void prepare(const QString& text);
    void bindParameters(const std::vector<BoundValue>& values);
    void describeColumns(const OdbcTranslation& translation);
    bool fetchBlock();
    [[noreturn]] void truncated(std::size_t column, SQLLEN length);
    template <class Sink>
    void deliver(Sink& sink, SQLULEN row);
    template <class Sink>
    void readUnbound(Sink& sink, std::size_t column);
    void giveBackLongBuffers();

    // The block is stored as 64-bit words to get its alignment; offsets into it count bytes.
    char* blockBytes() { return reinterpret_cast<char*>(block_.data()); }

    OdbcConnection* connection_;
    QString sql_;
    bool direct_;
    SQLHSTMT stmt_ = nullptr;

    // The text prepared on the handle (as the translation gave it) and the
    // parameter name of each marker in it.
    QString preparedText_;
    // Same order as the '?' markers, with repeats: a name used twice in the text stands here
    // twice. Its index plus one is the ODBC parameter number.
    std::vector<QString> markers_;
    // One slot for each entry of markers_, at the same index.
    std::vector<ParamSlot> slots_;

    std::vector<ColumnInfo> columns_;
    std::vector<OutColumn> out_;
    std::vector<std::uint64_t> block_; // 8-byte aligned
    std::vector<SQLUSMALLINT> rowStatus_;
    // Rows one SQLFetch may bring; 1 as soon as a column has to be read value by value.
    SQLULEN blockRows_ = 1;
    // Written by SQLFetch itself through the pointer set in describeColumns: the number of rows
    // now in the block.
    SQLULEN fetchedRows_ = 0;
    // The next row of the block to deliver. Once it reaches fetchedRows_, Fetch asks for another
    // block.
    SQLULEN nextRow_ = 0;
    bool cursorOpen_ = false;
    qint64 rowsAffected_ = 0;

    // Long values, read chunk by chunk, and the UTF-8 of the cell at hand.
    std::vector<char> chunk_;
    std::u16string wideValue_;
    std::string bytesValue_;
    std::vector<char> utf8_;
};

// The order matters. Statement handles must go before the connection handle they belong to, and
// the dialect goes while the session is still connected. The connection handle needs a disconnect
// before it can be freed, and the environment must outlive it.
OdbcConnection::~OdbcConnection() {
    for (OdbcStatement* s : statements_)
        s->Orphan();
    statements_.clear();
    dialect_.reset();
    if (!SQL_SUCCEEDED(SQLDisconnect(dbc_))) {
        // An open transaction keeps some drivers from disconnecting; the
        // module never leaves work to be committed at close.
        SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        SQLDisconnect(dbc_);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

std::unique_ptr<Statement> OdbcConnection::Prepare(const QString& sql) {
    return std::make_unique<OdbcStatement>(this, sql, false);
}

std::unique_ptr<Statement> OdbcConnection::PrepareDirect(const QString& sql) {
    return std::make_unique<OdbcStatement>(this, sql, true);
}

QString OdbcConnection::UserName() const {
    // A null text from the dialect means it has no opinion, while an empty but non-null one is
    // taken as the answer. After the dialect comes the name the driver reports, and last the name
    // used to log on.
    const QString fromDialect = dialect_->UserName();
    if (!fromDialect.isNull())
        return fromDialect;
    const QString fromDriver = info(SQL_USER_NAME);
    return fromDriver.isEmpty() ? userName_ : fromDriver;
}

void OdbcStatement::prepare(const QString& text) {
    // The same text on a live handle is already prepared, and markers_ still fits it. A dialect
    // that returns a different text brings a new prepare on the same handle.
    if (stmt_ && text == preparedText_)
        return;
    OdbcConnection& c = connection();
    if (!stmt_) {
        // Without a statement handle the reason for the failure can only be read from the
        // connection handle.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, c.Dbc(), &stmt_))) {
            stmt_ = nullptr;
            c.Fail(SQL_HANDLE_DBC, c.Dbc());
        }
        // The texts never use ODBC escape clauses.
        SQLSetStmtAttrW(stmt_, SQL_ATTR_NOSCAN, reinterpret_cast<SQLPOINTER>(SQL_NOSCAN_ON), 0);
    }
    // :NAME becomes a marker per occurrence.
    const std::vector<SqlParamRef> refs = FindSqlParams(text);
    // Copies the text between the parameters and puts '?' in place of each: "A = :X OR B = :X"
    // becomes "A = ? OR B = ?" with markers X and X. The references must come in ascending
    // position, as `at` only moves forward.
    QString marked;
    marked.reserve(text.size());
    markers_.clear();
    qsizetype at = 0;
    for (const SqlParamRef& ref : refs) {
        marked += QStringView(text).mid(at, ref.position - at);
        marked += QLatin1Char('?');
        markers_.push_back(ref.name);
        at = ref.position + ref.length;
    }
    marked += QStringView(text).mid(at);
    // Cleared first and set only after success. If SQLPrepareW fails, the old text must not pass
    // for prepared, or running it again would skip the prepare while markers_ already belongs to
    // the failed text.
    preparedText_.clear();
    check(SQLPrepareW(stmt_, const_cast<SQLWCHAR*>(wide(marked)), SQL_NTS));
    preparedText_ = text;
}

// Fills one slot per marker and binds it by address. ODBC reads the slots later, in SQLExecute, so
// slots_ must not change between this call and that one.
void OdbcStatement::bindParameters(const std::vector<BoundValue>& values) {
    // Drops the handle's pointers to the old slots before those slots are destroyed.
    SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    slots_.clear();
    // Bound buffers must not move: room for all slots first.
    slots_.resize(markers_.size());
    const bool seconds = connection().Dialect().DatesAsSeconds();
    for (std::size_t i = 0; i < markers_.size(); ++i) {
        // The first value whose name matches wins, whatever its case. Values that no marker names
        // are ignored; a marker without a value is an error.
        const BoundValue* value = nullptr;
        for (const BoundValue& v : values)
            if (v.name.compare(markers_[i], Qt::CaseInsensitive) == 0) {
                value = &v;
                break;
            }
        if (!value)
            throw usageError(QStringLiteral("Parameter '%1' not found").arg(markers_[i]));
        ParamSlot& slot = slots_[i];
        const QVariant& v = value->value;
        FieldType type = value->type;
        if (type == FieldType::Unknown)
            type = detail::typeOfVariant(v);
        SQLPOINTER buffer = nullptr;
        SQLLEN bufferLength = 0;
        // A null value keeps the SQL type chosen below, so the server sees a typed NULL. For
        // fixed-size C types 0 serves as well, since their length is not read from here.
        slot.indicator = v.isNull() ? SQL_NULL_DATA : 0;
        // Shared by integers and by dates sent as seconds. The column size is 19 because the
        // largest 64-bit value, 9223372036854775807, has 19 digits.
        const auto whole = [&](qint64 number) {
            slot.cType = SQL_C_SBIGINT;
            slot.sqlType = SQL_BIGINT;
            slot.size = 19;
            slot.whole = number;
            buffer = &slot.whole;
        };
        switch (type) {
        case FieldType::Float:
            slot.cType = SQL_C_DOUBLE;
            slot.sqlType = SQL_DOUBLE;
            slot.size = 15;
            slot.real = v.toDouble();
            buffer = &slot.real;
            break;
        case FieldType::Integer:
            whole(v.toLongLong());
            break;
        case FieldType::Date:
        case FieldType::DateTime: {
            const QDateTime dt =
                v.typeId() == QMetaType::QDate ? WallClock(v.toDate()) : WallClock(v.toDateTime());
            if (seconds) {
                // The 0 for a null date is a mere filler: the indicator already says NULL.
                whole(v.isNull() ? 0 : WallClockSeconds(dt));
            } else {
                slot.cType = SQL_C_TYPE_TIMESTAMP;
                slot.sqlType = SQL_TYPE_TIMESTAMP;
                // The length of "yyyy-mm-dd hh:mm:ss". Fractions of a second are not sent: the
                // slot's fraction stays 0.
                slot.size = 19;
                if (!v.isNull()) {
                    const QDate d = dt.date();
                    const QTime t = dt.time();
                    slot.timestamp.year = static_cast<SQLSMALLINT>(d.year());
                    slot.timestamp.month = static_cast<SQLUSMALLINT>(d.month());
                    slot.timestamp.day = static_cast<SQLUSMALLINT>(d.day());
                    slot.timestamp.hour = static_cast<SQLUSMALLINT>(t.hour());
                    slot.timestamp.minute = static_cast<SQLUSMALLINT>(t.minute());
                    slot.timestamp.second = static_cast<SQLUSMALLINT>(t.second());
                }
                buffer = &slot.timestamp;
            }
            break;
        }
        case FieldType::Blob:
            slot.cType = SQL_C_BINARY;
            slot.sqlType = SQL_LONGVARBINARY;
            slot.bytes = v.toByteArray();
            // The column size is at least 1 even for an empty blob, while the indicator carries
            // the true length 0. That keeps an empty blob apart from NULL.
            slot.size = static_cast<SQLULEN>(std::max<qsizetype>(slot.bytes.size(), 1));
            buffer = slot.bytes.data();
            bufferLength = slot.bytes.size();
            if (!v.isNull())
                slot.indicator = slot.bytes.size();
            break;
        default: {
            // Takes strings and whatever type has no case above, in its text form.
            const QString text = v.toString();
            slot.text.assign(reinterpret_cast<const char16_t*>(text.utf16()),
                             static_cast<std::size_t>(text.size()));
            slot.cType = SQL_C_WCHAR;
            slot.size = static_cast<SQLULEN>(std::max<qsizetype>(text.size(), 1));
            slot.sqlType = slot.size > kMaxBoundChars ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            buffer = slot.text.data();
            // Sizes count characters but lengths count bytes: "ABC" has size 3 and both
            // bufferLength and indicator 6.
            bufferLength = static_cast<SQLLEN>(slot.text.size() * sizeof(char16_t));
            if (!v.isNull())
                slot.indicator = bufferLength;
        }
        }
        check(SQLBindParameter(stmt_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, slot.cType,
                               slot.sqlType, slot.size, slot.digits, buffer, bufferLength,
                               &slot.indicator));
    }
}

// Decides for each result column its name, its type and how it is read, then sizes the block and
// binds it. Needs an open cursor and must finish before the first fetch; Execute closes the cursor
// again if it throws.
void OdbcStatement::describeColumns(const OdbcTranslation& translation) {
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(stmt_, &count));
    const bool seconds = connection().Dialect().DatesAsSeconds();
    const bool sizesHold = connection().Dialect().DeclaredTextSizesHold();
    columns_.assign(static_cast<std::size_t>(count), ColumnInfo());
    out_.assign(static_cast<std::size_t>(count), OutColumn());
    // Turns true at the first column that cannot be bound and stays true for the rest of the row.
    // With ID, PHOTO (a blob) and NAME, ID is bound while PHOTO and NAME are read by SQLGetData.
    bool rowAtATime = false;
    for (SQLSMALLINT i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        std::vector<SQLWCHAR> name(256);
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        check(SQLDescribeColW(stmt_, static_cast<SQLUSMALLINT>(i + 1), name.data(),
                              static_cast<SQLSMALLINT>(name.size()), &nameLength, &sqlType, &size,
                              &digits, &nullable));
        // The name was cut, as its length leaves no room for the terminator; the column is
        // described again with a buffer of the right size.
        if (nameLength >= static_cast<SQLSMALLINT>(name.size())) {
            name.resize(static_cast<std::size_t>(nameLength) + 1);
            check(SQLDescribeColW(stmt_, static_cast<SQLUSMALLINT>(i + 1), name.data(),
                                  static_cast<SQLSMALLINT>(name.size()), &nameLength, &sqlType,
                                  &size, &digits, &nullable));
        }
        ColumnInfo& col = columns_[at];
        // Names and types given by the translation come before the driver's, column by column; an
        // empty name or an Unknown type leaves that column to the driver.
        col.name = at < translation.columnNames.size() && !translation.columnNames[at].isEmpty()
                       ? translation.columnNames[at]
                       : fromWide(name.data(), nameLength);
        FieldType type =
            at < translation.columnTypes.size() ? translation.columnTypes[at] : FieldType::Unknown;
        if (type == FieldType::Unknown)
            type = OdbcFieldType(sqlType, static_cast<qint64>(size), digits);
        col.type = type;

        OutColumn& out = out_[at];
        switch (type) {
        case FieldType::Integer:
            out.read = Read::Integer;
            out.width = sizeof(SQLBIGINT);
            break;
        case FieldType::Float:
            out.read = Read::Float;
            out.width = sizeof(double);
            break;
        case FieldType::Date:
        case FieldType::DateTime:
            out.read = seconds ? Read::Seconds : Read::Timestamp;
            out.width = seconds ? SQLLEN(sizeof(double)) : SQLLEN(sizeof(SQL_TIMESTAMP_STRUCT));
            break;
        case FieldType::Blob:
            // Images have no useful bound: always read value by value.
            out.read = Read::Binary;
            break;
        default:
            out.read = Read::Text;
            // Where declared sizes are not binding, a longer value could turn up and would not fit
            // a buffer made to that size.
            if (!sizesHold)
                break; // read value by value
            if (isCharacterType(sqlType)) {
                if (size > 0 && size <= kMaxBoundChars)
                    // Two code units per character leave room for characters
                    // outside the BMP; one more for the terminator.
                    out.width = static_cast<SQLLEN>((2 * size + 1) * sizeof(char16_t));
            } else if (sqlType != SQL_LONGVARCHAR && sqlType != SQL_WLONGVARCHAR &&
                       sqlType != SQL_LONGVARBINARY && sqlType != SQL_BINARY &&
                       sqlType != SQL_VARBINARY && sqlType != SQL_UNKNOWN_TYPE) {
                // Numbers, dates and the like read as text.
                out.width = 128 * sizeof(char16_t);
            }
        }
        // Rounding up to eight keeps each row's cell aligned, whatever the column's type:
        // VARCHAR(10) needs (2 * 10 + 1) * 2 = 42 bytes and gets 48. A width of 0 stays 0 and so
        // still means unbound.
        out.width = (out.width + 7) / 8 * 8;
        out.bound = out.width > 0 && !rowAtATime;
        // Values read one by one must come after every bound column of the
        // row, so everything from the first of them on is read that way, a
        // row per fetch.
        if (!out.bound) {
            rowAtATime = true;
            out.width = 0;
        }
    }

    // The block: the length indicators of each bound column, then its values.
    std::size_t rowBytes = 0;
    for (const OutColumn& out : out_)
        if (out.bound)
            rowBytes += sizeof(SQLLEN) + static_cast<std::size_t>(out.width);
    // With an unbound column the block holds one row. Otherwise as many as fit: a VARCHAR(4000)
    // takes 16008 bytes and 8 for its indicator, so 262144 / 16016 gives 16 rows. The lower limit
    // of 1 covers rows wider than the whole block.
    blockRows_ = 1;
    if (!rowAtATime && rowBytes > 0)
        blockRows_ = std::clamp<SQLULEN>(kBlockBytes / rowBytes, 1, kMaxBlockRows);
    std::size_t offset = 0;
    for (OutColumn& out : out_) {
        if (!out.bound)
            continue;
        // Column by column, all indicators first and then all values. With 16 rows and one integer
        // column the indicators take bytes 0 to 127 and the values 128 to 255. Both parts are
        // multiples of eight, so the next column starts aligned too.
        out.indicators = offset;
        offset += blockRows_ * sizeof(SQLLEN);
        out.data = offset;
        offset += blockRows_ * static_cast<std::size_t>(out.width);
    }
    // Rounds the bytes up to whole 64-bit words. Shrinking returns the memory of a larger block
    // left by an earlier execution.
    block_.assign((offset + 7) / 8, 0);
    block_.shrink_to_fit();
    rowStatus_.assign(blockRows_, 0);
    rowStatus_.shrink_to_fit();
    // Room for the UTF-8 of the longest bound text from the start: walking
    // the rows allocates nothing more.
    std::size_t longestText = 0;
    // Three bytes of UTF-8 for each 16-bit unit of the widest cell, the same worst case toUtf8
    // reckons with.
    for (const OutColumn& out : out_)
        if (out.bound && out.read == Read::Text)
            longestText = std::max(longestText, static_cast<std::size_t>(out.width) / 2 * 3);
    if (utf8_.size() < longestText)
        utf8_.resize(longestText);

    // The old bindings point into the previous block, which may just have been freed. They go
    // before anything can fetch.
    SQLFreeStmt(stmt_, SQL_UNBIND);
    check(SQLSetStmtAttrW(stmt_, SQL_ATTR_ROW_BIND_TYPE,
                          reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0));
    // The array size must equal the row count used for the offsets above: a larger one would let
    // the driver write past the column's part of the block.
    check(SQLSetStmtAttrW(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows_),
                          0));
    check(SQLSetStmtAttrW(stmt_, SQL_ATTR_ROW_STATUS_PTR, rowStatus_.data(), 0));
    check(SQLSetStmtAttrW(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &fetchedRows_, 0));
    // Column numbers start at 1. Each binding passes the start of the column's values and
    // indicators; the driver finds row r at r times the width.
    for (std::size_t i = 0; i < out_.size(); ++i) {
        const OutColumn& out = out_[i];
        if (!out.bound)
            continue;
        check(SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(i + 1), cTypeOf(out.read),
                         blockBytes() + out.data, out.width,
                         reinterpret_cast<SQLLEN*>(blockBytes() + out.indicators)));
    }
}

// Runs the statement from the start each time: what the last execution left is dropped first, so a
// failure on the way leaves no columns, cursor or row count of an earlier run.
void OdbcStatement::Execute(const std::vector<BoundValue>& params, ExecuteFor purpose) {
    Reset();
    columns_.clear();
    out_.clear();
    rowsAffected_ = 0;
    OdbcConnection& c = connection();

    // Works on a copy, since the dialect may adjust the values. Names are upper-cased before the
    // dialect sees them.
    std::vector<BoundValue> values = params;
    for (BoundValue& v : values)
        v.name = v.name.toUpper();
    OdbcTranslation translation;
    // Direct statements bypass the dialect, so a dialect can run its own SQL through the session
    // without being asked to translate it again.
    if (direct_) {
        translation.sql = sql_;
    } else {
        translation = c.Dialect().Translate(c, sql_, values);
        for (BoundValue& v : values)
            c.Dialect().AdjustValue(v);
    }
    // The dialect carries this statement out by its own function, without the text being prepared
    // here. Such a function yields a row count and no columns, so a request for rows is refused
    // before it runs.
    if (translation.native) {
        if (purpose == ExecuteFor::Rows)
            throw usageError(QStringLiteral("The statement returns no rows: run it with ExecSQL"));
        rowsAffected_ = translation.native(c, values);
        return;
    }
    if (translation.sql.trimmed().isEmpty())
        throw usageError(QStringLiteral("The SQL text holds no statement"));

    prepare(translation.sql);
    if (purpose == ExecuteFor::Rows) {
        // Where the driver can tell before running: most can.
        SQLSMALLINT count = -1;
        // A driver that cannot answer yet makes this call fail or reports columns; the statement
        // then goes on, and the check after execution decides.
        if (SQL_SUCCEEDED(SQLNumResultCols(stmt_, &count)) && count == 0)
            throw usageError(QStringLiteral("The statement returns no rows: run it with ExecSQL"));
    }
    bindParameters(values);
    const SQLRETURN rc = SQLExecute(stmt_);
    // SQL_NO_DATA is no failure here: ODBC 3 returns it for an UPDATE or DELETE that matched no
    // row.
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc))
        fail();

    SQLSMALLINT count = 0;
    check(SQLNumResultCols(stmt_, &count));
    // A command that does return columns has its result closed unread, and RowsAffected stays 0
    // for it.
    if (count == 0 || purpose == ExecuteFor::Command) {
        SQLLEN rows = 0;
        // Drivers report -1 when they don't know the count; that counts as 0 too.
        if (count == 0 && SQL_SUCCEEDED(SQLRowCount(stmt_, &rows)) && rows > 0)
            rowsAffected_ = rows;
        SQLFreeStmt(stmt_, SQL_CLOSE);
        // Reached when the driver could not tell before the run; by now the statement has been
        // executed.
        if (count == 0 && purpose == ExecuteFor::Rows)
            throw usageError(QStringLiteral("The statement returns no rows: run it with ExecSQL"));
        return;
    }
    // Set before the columns are described, because Reset closes the cursor only when this flag is
    // set, and the handler below relies on it.
    cursorOpen_ = true;
    try {
        describeColumns(translation);
    } catch (...) {
        Reset();
        columns_.clear();
        out_.clear();
        throw;
    }
}

// Loads the next block and starts it at row 0. False means the result is at its end and the cursor
// is closed, so further calls to Fetch stop at their first test.
bool OdbcStatement::fetchBlock() {
    fetchedRows_ = nextRow_ = 0;
    const SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA) {
        Reset();
        return false;
    }
    bool failed = !SQL_SUCCEEDED(rc);
    // A block in which some rows failed can still come back as success with information, so each
    // row's status is checked. One bad row fails the whole block, including the good rows before
    // it.
    for (SQLULEN r = 0; !failed && r < fetchedRows_; ++r)
        failed = rowStatus_[r] == SQL_ROW_ERROR;
    if (failed) {
        // Read the diagnostics before the cursor goes.
        EDatabaseError error =
            connection().Dialect().MapError(readDiagnostics(SQL_HANDLE_STMT, stmt_));
        Reset();
        throw error;
    }
    // A successful call that brought no rows counts as the end; otherwise Fetch would deliver a
    // row that is not there.
    if (fetchedRows_ == 0) {
        Reset();
        return false;
    }
    return true;
}

// Gives up the whole result: the cursor is closed before the throw, so later fetches return false.
// A length of SQL_NO_TOTAL means the driver knows only that more would follow.
void OdbcStatement::truncated(std::size_t column, SQLLEN length) {
    const QString name = columns_[column].name;
    const SQLLEN room = out_[column].width / SQLLEN(sizeof(char16_t)) - 1;
    Reset();
    throw EDatabaseError(
        QStringLiteral("Column %1: a value of %2 characters does not fit the %3 the server "
                       "declared for the column")
            .arg(name,
                 length == SQL_NO_TOTAL ? QStringLiteral("more") : QString::number(length / 2))
            .arg(room / 2));
}

// Hands one row of the block to the sink, column by column from the left. Being a template, it is
// compiled once for the RowSink interface and once for the concrete store, where the calls need no
// virtual dispatch.
template <class Sink>
void OdbcStatement::deliver(Sink& sink, SQLULEN row) {
    char* block = blockBytes();
    for (std::size_t i = 0; i < out_.size(); ++i) {
        const OutColumn& out = out_[i];
        if (!out.bound) {
            readUnbound(sink, i);
            continue;
        }
        SQLLEN length;
        // Cells are copied out with memcpy, which reads them from the block's 64-bit words without
        // breaking the aliasing rules.
        std::memcpy(&length, block + out.indicators + row * sizeof(SQLLEN), sizeof(SQLLEN));
        if (length == SQL_NULL_DATA) {
            sink.AddNull();
            continue;
        }
        const char* cell = block + out.data + row * static_cast<std::size_t>(out.width);
        switch (out.read) {
        case Read::Integer: {
            SQLBIGINT v;
            std::memcpy(&v, cell, sizeof v);
            sink.AddInteger(v);
            break;
        }
        case Read::Float: {
            double v;
            std::memcpy(&v, cell, sizeof v);
            sink.AddFloat(v);
            break;
        }
        case Read::Seconds: {
            double v;
            std::memcpy(&v, cell, sizeof v);
            // The limit lies just below 2^63, about 9.22e18: llround has no defined result beyond
            // it, nor for NaN or infinity. Such values reach the sink as a plain float instead.
            if (std::isfinite(v) && std::fabs(v) < 9.2e18)
                sink.AddDateTime(std::llround(v));
            else
                sink.AddFloat(v);
            break;
        }
        case Read::Timestamp: {
            SQL_TIMESTAMP_STRUCT t;
            std::memcpy(&t, cell, sizeof t);
            sink.AddDateTime(timestampSeconds(t));
            break;
        }
        case Read::Text: {
            // One unit of the cell is taken by the terminator. A length beyond the remaining room
            // means the driver cut the value, and a cut text must not pass for the whole.
            if (length == SQL_NO_TOTAL || length > out.width - SQLLEN(sizeof(char16_t)))
                truncated(i, length);
            const auto units = static_cast<std::size_t>(length) / sizeof(char16_t);
            const std::size_t bytes = toUtf8(reinterpret_cast<const char16_t*>(cell), units, utf8_);
            sink.AddText(utf8_.data(), static_cast<qsizetype>(bytes));
            break;
        }
        case Read::Binary:
            sink.AddBlob(cell, length);
            break;
        }
    }
}

// Asks for one column of the current row by SQLGetData. Relies on describeColumns having set one
// row per fetch and on deliver going from left to right, as many drivers give out unbound columns
// only in ascending order after the last bound one.
template <class Sink>
void OdbcStatement::readUnbound(Sink& sink, std::size_t column) {
    const OutColumn& out = out_[column];
    const auto number = static_cast<SQLUSMALLINT>(column + 1);
    SQLLEN length = 0;
    if (out.read != Read::Text && out.read != Read::Binary) {
        // Fixed-size values arrive in one call; the member read afterwards is the one the
        // requested C type has filled.
        union {
            SQLBIGINT whole;
            double real;
            SQL_TIMESTAMP_STRUCT timestamp;
        } value{};
        check(SQLGetData(stmt_, number, cTypeOf(out.read), &value, sizeof value, &length));
        if (length == SQL_NULL_DATA)
            sink.AddNull();
        else if (out.read == Read::Integer)
            sink.AddInteger(value.whole);
        else if (out.read == Read::Float)
            sink.AddFloat(value.real);
        else if (out.read == Read::Timestamp)
            sink.AddDateTime(timestampSeconds(value.timestamp));
        else if (std::isfinite(value.real) && std::fabs(value.real) < 9.2e18)
            sink.AddDateTime(std::llround(value.real));
        else
            sink.AddFloat(value.real);
        return;
    }

    // A long value, chunk by chunk: each call but the last fills the chunk
    // (texts less their terminator).
    const bool text = out.read == Read::Text;
    // Every text chunk ends with a terminator that is not part of the value, so 32768 bytes carry
    // 32766 bytes of text. Blobs use the whole chunk.
    const SQLLEN room = static_cast<SQLLEN>(kChunkBytes) - (text ? SQLLEN(sizeof(char16_t)) : 0);
    if (chunk_.size() < kChunkBytes)
        chunk_.resize(kChunkBytes);
    wideValue_.clear();
    bytesValue_.clear();
    for (;;) {
        const SQLRETURN rc = SQLGetData(stmt_, number, cTypeOf(out.read), chunk_.data(),
                                        static_cast<SQLLEN>(kChunkBytes), &length);
        // Comes after a chunk whose total was unknown but which turned out to be the last; what
        // has been gathered so far is the value.
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            fail();
        if (length == SQL_NULL_DATA) {
            sink.AddNull();
            return;
        }
        // `length` is what was left before this call. A text of 20000 units (40000 bytes) reports
        // 40000 first, so 32766 bytes are taken; the next call reports 7234, which fits and ends
        // the loop: 16383 + 3617 = 20000 units.
        const bool more = length == SQL_NO_TOTAL || length > room;
        const auto got = static_cast<std::size_t>(more ? room : length);
        if (text)
            wideValue_.append(reinterpret_cast<const char16_t*>(chunk_.data()),
                              got / sizeof(char16_t));
        else
            bytesValue_.append(chunk_.data(), got);
        if (!more)
            break;
    }
    if (text) {
        // Converted once the text is complete: a surrogate pair may be split between two chunks,
        // and converting each chunk alone would turn both halves into U+FFFD.
        const std::size_t bytes = toUtf8(wideValue_.data(), wideValue_.size(), utf8_);
        sink.AddText(utf8_.data(), static_cast<qsizetype>(bytes));
    } else {
        sink.AddBlob(bytesValue_.data(), static_cast<qsizetype>(bytesValue_.size()));
    }
    giveBackLongBuffers();
}

// Runs after the sink has taken the value, since the sink is given pointers into these buffers.
// Clearing comes first because shrink_to_fit keeps room for the present contents. Smaller buffers
// stay for the next value, and toUtf8 enlarges utf8_ again when needed.
void OdbcStatement::giveBackLongBuffers() {
    if (wideValue_.capacity() * sizeof(char16_t) > kKeepBytes) {
        wideValue_.clear();
        wideValue_.shrink_to_fit();
    }
    if (bytesValue_.capacity() > kKeepBytes) {
        bytesValue_.clear();
        bytesValue_.shrink_to_fit();
    }
    if (utf8_.capacity() > kKeepBytes) {
        utf8_.clear();
        utf8_.shrink_to_fit();
    }
}

bool OdbcStatement::Fetch(RowSink& sink) {
    // Covers a statement never executed, a command, and a result that has ended or failed.
    if (!cursorOpen_)
        return false;
    if (nextRow_ >= fetchedRows_ && !fetchBlock())
        return false;
    // Moves on before delivering, so a row that throws halfway is not delivered again by the next
    // call.
    const SQLULEN row = nextRow_++;
    // The query's own store takes the cells without a virtual call each.
    if (typeid(sink) == typeid(detail::RowStore))
        deliver(static_cast<detail::RowStore&>(sink), row);
    else
        deliver(sink, row);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

OdbcSession::~OdbcSession() = default;

OdbcDialect::~OdbcDialect() = default;

// The plain dialect needs no logon of its own; the ODBC connection is already open when this is
// called.
void OdbcDialect::Logon(OdbcSession&, const StringList&) {}

// Passes the text on unchanged. With no native function, names or types set, the statement runs
// through ODBC and its columns are described by the driver.
OdbcTranslation OdbcDialect::Translate(OdbcSession&, const QString& sql,
                                       const std::vector<BoundValue>&) {
    OdbcTranslation translation;
    translation.sql = sql;
    return translation;
}

void OdbcDialect::AdjustValue(BoundValue&) {}

// False sends and reads dates as ODBC timestamps. True would bind them as 64-bit seconds and read
// date columns as numbers.
bool OdbcDialect::DatesAsSeconds() const {
    return false;
}

// True lets describeColumns bind short texts by their declared size and fetch many rows at once; a
// dialect for a server that doesn't enforce sizes must return false.
bool OdbcDialect::DeclaredTextSizesHold() const {
    return true;
}

EDatabaseError OdbcDialect::MapError(const std::vector<OdbcDiagnostic>& diagnostics) {
    // Needs at least one record, which readDiagnostics guarantees.
    const OdbcDiagnostic& first = diagnostics.front();
    QString message = first.message;
    // Without a native error number the SQLSTATE is the only code there is, so it joins the
    // message: "Connection refused (SQLSTATE 08001)". Further records add a line each, unless they
    // are empty or repeat the first.
    if (first.nativeCode == 0)
        message += QStringLiteral(" (SQLSTATE %1)").arg(first.state);
    for (std::size_t i = 1; i < diagnostics.size(); ++i)
        if (!diagnostics[i].message.isEmpty() && diagnostics[i].message != first.message)
            message += QLatin1Char('\n') + diagnostics[i].message;
    return EDatabaseError(message, first.nativeCode);
}

QString OdbcDialect::UserName() const {
    // Null, not merely empty: OdbcConnection::UserName then asks the driver.
    return QString();
}

std::unique_ptr<OdbcDialect> OdbcDriver::CreateDialect(const QString& name, OdbcSession&,
                                                       const StringList&) {
    // The name arrives trimmed and in upper case from Connect. No dialect and "ORACLE" both mean
    // the plain one, which passes statements through.
    if (name.isEmpty() || name == QLatin1String("ORACLE"))
        return std::make_unique<OdbcDialect>();
    throw EDatabaseError(QStringLiteral("Unknown SQL DIALECT '%1'").arg(name));
}

// Settles the logon details, opens the connection, then lets the dialect finish. Bad parameters
// are refused before any handle exists; up to the point where the connection object takes over,
// each failure must free its handles by hand.
std::unique_ptr<Connection> OdbcDriver::Connect(const StringList& params) {
    const QString server = params.Value(QStringLiteral("SERVER NAME")).trimmed();
    if (server.isEmpty())
        throw EDatabaseError(QStringLiteral("No ODBC data source given: set the SERVER NAME "
                                            "parameter to a DSN or a connection string"));
    const QString user = params.Value(QStringLiteral("USER NAME")).trimmed();
    const QString dialect = params.Value(QStringLiteral("SQL DIALECT")).trimmed().toUpper();
    // Named by its DSN alone, the data source takes user and password as
    // arguments of their own; else they join the connection string.
    QString password = params.Value(QStringLiteral("PASSWORD"));
    const QStringList attributes = attributesWithoutLogon(server);
    const QString dsn = dsnAlone(attributes);
    QString text = dsn.isEmpty() ? connectionString(attributes, user, password) : QString();

    // The driver manager hands drivers without wide functions (the SQLite
    // one) their texts in the character set of the locale at the time the
    // connection is made: UTF-8, as every text of this layer, whatever the
    // program's locale.
    const Utf8Locale utf8;
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw EDatabaseError(QStringLiteral("The ODBC driver manager could not be started"));
    // The environment must know its ODBC version before a connection handle can be allocated from
    // it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        // No dialect has been chosen yet, so a plain one words the error. The records are read
        // before the handle that holds them is freed.
        OdbcDialect plain;
        EDatabaseError error = plain.MapError(readDiagnostics(SQL_HANDLE_ENV, env));
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw error;
    }
    SQLRETURN rc;
    if (!dsn.isEmpty()) {
        // The driver manager reads the user and password it hands a driver
        // without wide functions 33 characters at a time, however short they
        // are: they get that much room, zeros after the text.
        const auto padded = [](const QString& value) {
            std::u16string out(reinterpret_cast<const char16_t*>(value.utf16()),
                               static_cast<std::size_t>(value.size()));
            // At least 64 units, and always one zero after the text: "ana" gets 64, a name of 100
            // units gets 101.
            out.resize(std::max<std::size_t>(out.size() + 1, 64), u'\0');
            return out;
        };
        std::u16string uid = padded(user);
        std::u16string pwd = padded(password);
        // An empty user or password is passed as a null pointer, which is not the same to ODBC as
        // an empty text.
        rc = SQLConnectW(dbc, const_cast<SQLWCHAR*>(wide(dsn)), SQL_NTS,
                         user.isEmpty() ? nullptr : reinterpret_cast<SQLWCHAR*>(uid.data()),
                         user.isEmpty() ? 0 : SQL_NTS,
                         password.isEmpty() ? nullptr : reinterpret_cast<SQLWCHAR*>(pwd.data()),
                         password.isEmpty() ? 0 : SQL_NTS);
        std::fill(pwd.begin(), pwd.end(), u'\0');
    } else {
        // NOPROMPT makes missing details an error instead of a dialog.
        rc = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR*>(wide(text)), SQL_NTS, nullptr, 0,
                               nullptr, SQL_DRIVER_NOPROMPT);
    }
    // The password is not kept.
    password.fill(QLatin1Char(' '));
    text.fill(QLatin1Char(' '));
    if (!SQL_SUCCEEDED(rc)) {
        OdbcDialect plain;
        EDatabaseError error = plain.MapError(readDiagnostics(SQL_HANDLE_DBC, dbc));
        // Not connected, so no disconnect is needed; the connection handle still goes before its
        // environment.
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw error;
    }
    // Each statement commits by itself until a transaction is begun elsewhere.
    SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                       0);

    // From here the connection owns the handles: a refused logon disconnects.
    auto connection = std::make_unique<OdbcConnection>(env, dbc, user);
    // If this or the logon below throws, the connection's destructor disconnects and frees the
    // handles. A null result leaves the plain dialect in place.
    std::unique_ptr<OdbcDialect> chosen = CreateDialect(dialect, *connection, params);
    if (chosen)
        connection->SetDialect(std::move(chosen));
    // Comes after SetDialect so that errors of statements run during the logon are already worded
    // by the chosen dialect.
    connection->Dialect().Logon(*connection, params);
    return connection;
}

FieldType OdbcFieldType(int sqlType, qint64 columnSize, int decimalDigits) {
    switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return FieldType::Integer;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // Whole numbers of up to 18 digits fit a 64-bit integer with certainty; with 19 digits
        // 9999999999999999999 would not. NUMERIC(10,0) is therefore Integer, while NUMERIC(10,2),
        // NUMERIC(20,0) and a column of unknown size 0 are Float.
        return decimalDigits == 0 && columnSize > 0 && columnSize <= 18 ? FieldType::Integer
                                                                        : FieldType::Float;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return FieldType::Float;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return FieldType::Blob;
    default:
        // Besides the character types this takes times, GUIDs and types unknown here, which are
        // then read in their text form.
        return FieldType::String;
    }
}

qint64 OdbcFetchBufferBytes(const Statement& statement) {
    // A statement of another driver has no such buffers and counts as 0.
    const auto* s = dynamic_cast<const OdbcStatement*>(&statement);
    return s ? s->BufferBytes() : 0;
}

} // namespace db

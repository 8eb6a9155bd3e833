#include "oracle/Routines.h"

#include "oracle/OraValue.h"

namespace ora {

namespace {

// The drift of the stand-in's clock, in seconds; 0 when unset or not a whole
// number.
qint64 clockSkew() {
    bool ok = false;
    const qint64 seconds = qEnvironmentVariable("EXPEDICAO_STANDIN_CLOCK_SKEW").toLongLong(&ok);
    return ok ? seconds : 0;
}

} // namespace

void SessionState::SetNlsParameter(const QString& name, const QString& value) {
    const QString key = name.toUpper();
    if (key == QLatin1String("NLS_DATE_FORMAT")) {
        DateFormat::Compile(value);
        nlsDateFormat = value;
    } else if (key == QLatin1String("NLS_DATE_LANGUAGE")) {
        nlsDateLanguage = value.toUpper();
    } else if (key == QLatin1String("NLS_NUMERIC_CHARACTERS")) {
        // The rules of the 'nlsparam' argument of the conversion functions.
        NlsParams nls;
        try {
            ReadNlsParams(QStringLiteral("NLS_NUMERIC_CHARACTERS = '%1'").arg(value), false, nls);
        } catch (const EDatabaseError&) {
            RaiseOracleError(
                12705,
                QStringLiteral("Cannot access NLS data files or invalid environment specified"));
        }
        nlsDecimal = static_cast<char>(nls.decimal.unicode());
        nlsGroup = static_cast<char>(nls.group.unicode());
    } else {
        RaiseOracleError(2248, QStringLiteral("invalid option for ALTER SESSION"));
    }
}

QDateTime SessionState::Now() const {
    QDateTime now;
    if (clock) {
        now = clock();
    } else {
        // The machine's wall clock, taken as such before any drift is added:
        // adding seconds to a local time would step over a daylight-saving
        // change as an instant does.
        const QDateTime local = QDateTime::currentDateTime();
        now = QDateTime(local.date(), local.time(), Qt::UTC).addSecs(clockSkew());
    }
    const QTime t = now.time();
    return QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()), Qt::UTC);
}

bool RoutineCall::IsNull(int i) const {
    return i < 0 || i >= args.size() || args[i].isNull();
}

double RoutineCall::Number(int i) const {
    if (IsNull(i))
        RaiseOracleError(6502,
                         QStringLiteral("PL/SQL: numeric or value error: argument %1 of %2 is null")
                             .arg(i + 1)
                             .arg(name));
    return NumberOr(i, 0);
}

double RoutineCall::NumberOr(int i, double fallback) const {
    if (IsNull(i))
        return fallback;
    const QVariant& v = args[i];
    bool ok = false;
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toDouble();
    case QMetaType::QString:
        ok = TextToNumber(v.toString(), d);
        break;
    default:
        break;
    }
    if (!ok)
        RaiseOracleError(6502, QStringLiteral("PL/SQL: numeric or value error: character to number "
                                              "conversion error"));
    return d;
}

QString RoutineCall::Text(int i) const {
    if (IsNull(i))
        return {};
    return VariantToText(args[i], session.nlsDateFormat);
}

QDateTime RoutineCall::Date(int i) const {
    if (IsNull(i) || args[i].typeId() != QMetaType::QDateTime)
        RaiseOracleError(6502,
                         QStringLiteral("PL/SQL: numeric or value error: argument %1 of %2 is "
                                        "not a date")
                             .arg(i + 1)
                             .arg(name));
    return args[i].toDateTime();
}

RoutineRegistry::RoutineRegistry() = default;
RoutineRegistry::~RoutineRegistry() = default;

RoutineRegistry& RoutineRegistry::Global() {
    static RoutineRegistry registry;
    return registry;
}

void RoutineRegistry::AddFunction(FunctionRoutine routine) {
    routine.name = routine.name.toUpper();
    const QString key = routine.name;
    functions_[key] = std::make_shared<FunctionRoutine>(std::move(routine));
    ++generation_;
}

void RoutineRegistry::AddProcedure(ProcedureRoutine routine) {
    routine.name = routine.name.toUpper();
    const QString key = routine.name;
    procedures_[key] = std::make_shared<ProcedureRoutine>(std::move(routine));
    ++generation_;
}

void RoutineRegistry::SetLogonHandler(LogonHandler handler) {
    logon_ = std::move(handler);
}
void RoutineRegistry::SetRoleHandler(RoleHandler handler) {
    role_ = std::move(handler);
}
void RoutineRegistry::SetAccessHandler(AccessHandler handler) {
    access_ = std::move(handler);
    ++generation_; // rights allowed under the old handler are asked again
}

const FunctionRoutine* RoutineRegistry::FindFunction(const QString& name) const {
    auto it = functions_.find(name.toUpper());
    return it == functions_.end() ? nullptr : it->second.get();
}

const ProcedureRoutine* RoutineRegistry::FindProcedure(const QString& name) const {
    auto it = procedures_.find(name.toUpper());
    return it == procedures_.end() ? nullptr : it->second.get();
}

const RoutineRegistry::LogonHandler& RoutineRegistry::Logon() const {
    return logon_;
}
const RoutineRegistry::RoleHandler& RoutineRegistry::Role() const {
    return role_;
}
const RoutineRegistry::AccessHandler& RoutineRegistry::Access() const {
    return access_;
}
quint64 RoutineRegistry::Generation() const {
    return generation_;
}

EDatabaseError OracleError(int code, const QString& text) {
    return EDatabaseError(QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text),
                          code);
}

void RaiseOracleError(int code, const QString& text) {
    throw OracleError(code, text);
}

} // namespace ora

#include "data/U_Datamodule_Library.h"

#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "db/Query.h"
#include "ui/Language.h"
#include "ui/Localizer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// The role password of a self-opened connection. It becomes part of the SET
// ROLE statement's text (Oracle takes no bind variable there), so anything but
// a plain word is refused rather than written into SQL.
QString rolePassword() {
    const QString password = qEnvironmentVariable(kRolePasswordVariable);
    if (password.isEmpty())
        throw Exception(QStringLiteral("A senha do papel KORVU_USER não está configurada: defina "
                                       "a variável de ambiente %1.")
                            .arg(QLatin1String(kRolePasswordVariable)));
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!word.match(password).hasMatch())
        throw Exception(QStringLiteral("A senha do papel KORVU_USER na variável de ambiente %1 "
                                       "deve ser uma palavra de letras e algarismos.")
                            .arg(QLatin1String(kRolePasswordVariable)));
    return password;
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject* owner, const QString& hostFolder)
    : QObject(owner), database_(std::make_unique<db::TDatabase>()), hostFolder_(hostFolder) {
    setObjectName(QStringLiteral("DataModule_Library"));

    Database1 = database_.get();
    Database1->SetDatabaseName(QStringLiteral("Data_Base"));
    Database1->SetDriverName(QStringLiteral("ORACLE"));
    Database1->SetLoginPrompt(false);
    Database1->SetSessionName(QStringLiteral("Default"));
    Database1->Params().SetLines(DefaultParams());
    Database1->AfterConnect = [this](db::TDatabase& sender) { Database1AfterConnect(sender); };

    siLangDispatcher_Main = new ui::TLanguageDispatcher(this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main->SetActiveLanguage(1);
    previousDispatcher_ = ui::SetLangDispatcher(siLangDispatcher_Main);

    cxLocalizer = &ui::ControlLocalizer();

    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    if (&ui::LangDispatcher() == siLangDispatcher_Main)
        ui::SetLangDispatcher(previousDispatcher_);
    // The connection goes before the rest: closing it closes the module's
    // datasets and lets the host's handle go without closing it.
    database_.reset();
    Database1 = nullptr;
}

QStringList TDataModule_Library::DefaultParams() {
    return {
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

void TDataModule_Library::AdotaConexao(db::DbHandle H) {
    Database1->CloseDataSets();
    Database1->Close();
    Database1->SetHandle(H);
    const QString T = LeParametrosSessao();
    Database1->SetHandle(nullptr);
    Database1->Params().SetText(T);
    Database1->SetHandle(H);
    const int language = StrToIntDef(Database1->Params().Value(QStringLiteral("LANGUAGE")), 1);
    siLangDispatcher_Main->SetActiveLanguage(language);
    // Qt's own texts (the file dialogs, the edit menus) in the same language;
    // Qt's application object exists by now.
    siLangDispatcher_Main->SetTranslatesQt(true);
}

QString TDataModule_Library::LeParametrosSessao() {
    db::TQuery query;
    query.SetDatabaseName(QStringLiteral("data_base"));
    query.SQL().Add(QStringLiteral(
        "select * from korvu.korvu_session where name like '*BDE*%' order by n_value"));
    query.Open();
    QString text;
    const QString prefix = QStringLiteral("*BDE*");
    db::TField& name = query.FieldByName(QStringLiteral("name"));
    db::TField& value = query.FieldByName(QStringLiteral("c_value"));
    while (!query.Eof()) {
        text += QString(name.AsString()).remove(prefix, Qt::CaseSensitive);
        text += QLatin1Char('=');
        text += value.AsString();
        text += QStringLiteral("\r\n");
        query.Next();
    }
    query.SQL().Clear();
    query.SQL().Add(QStringLiteral("delete korvu.korvu_session where name like '*BDE*%'"));
    query.ExecSQL();
    return text;
}

void TDataModule_Library::SetEmpresa(double Codigo) {
    db::TQuery query;
    query.SetDatabaseName(QStringLiteral("Data_Base"));
    query.SQL().Add(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(:empresa); END;"));
    query.ParamByName(QStringLiteral("empresa")).SetAsFloat(Codigo);
    query.ExecSQL();
}

void TDataModule_Library::Database1AfterConnect(db::TDatabase& Sender) {
    db::TQuery query;
    query.SetDatabaseName(QStringLiteral("Data_Base"));

    query.SQL().Add(QStringLiteral("SET ROLE KORVU_USER IDENTIFIED BY ") + rolePassword());
    query.ExecSQL();

    query.SQL().Clear();
    query.SQL().Add(QStringLiteral("BEGIN KORVU.SET_NLS_PARAMETERS; END;"));
    query.ExecSQL();

    double company = 1;
    if (!TryStrToFloat(Sender.Params().Value(QStringLiteral("DEFAULT COMPANY")), company,
                       GlobalFormatSettings()))
        company = 1;
    query.SQL().Clear();
    query.SQL().Add(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(:empresa); END;"));
    query.ParamByName(QStringLiteral("empresa")).SetAsFloat(company);
    query.ExecSQL();
}

void TDataModule_Library::DataModuleCreate() {
    const QString folder = hostFolder_.isEmpty() ? HostExecutableFolder() : hostFolder_;
    ui::LoadControlTranslations(*cxLocalizer, folder);
}

QString TDataModule_Library::HostExecutableFolder() {
    // Read from the process itself rather than from Qt's application object,
    // which may not exist yet when the module starts.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe).absolutePath();
}

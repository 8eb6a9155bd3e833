#include "ui/Localizer.h"

#include "core/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace ui {

const std::vector<ControlTextInfo>& ControlTextCatalog() {
    static const std::vector<ControlTextInfo> catalog = {
        {ControlTextId::DateEditToday, "DateEdit.Today", "Today"},
        {ControlTextId::DateEditClear, "DateEdit.Clear", "Clear"},
        {ControlTextId::DateEditInvalidDate, "DateEdit.InvalidDate", "Invalid date"},
        {ControlTextId::GridNoData, "GridView.NoData", "<No data to display>"},
    };
    return catalog;
}

namespace {

const ControlTextInfo& infoOf(ControlTextId id) {
    for (const ControlTextInfo& info : ControlTextCatalog())
        if (info.id == id)
            return info;
    return ControlTextCatalog().front(); // unreachable: every id is in the catalog
}

QString decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid())
        return ansi(bytes);
    return QString::fromLatin1(bytes);
}

QString unquote(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

TControlLocalizer::TControlLocalizer(QObject* parent) : QObject(parent) {}

void TControlLocalizer::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\": %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\": %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    LoadFromText(decode(bytes));
    fileName_ = fileName;
}

void TControlLocalizer::LoadFromText(const QString& text) {
    std::vector<Language> languages;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (QString line : lines) {
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            languages.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || languages.empty())
            continue;
        const QString key = line.left(eq).trimmed();
        languages.back().texts.insert_or_assign(key, unquote(line.mid(eq + 1)));
    }
    languages_ = std::move(languages);
    fileName_.clear();
    emit Changed();
}

void TControlLocalizer::Clear() {
    languages_.clear();
    fileName_.clear();
    languageIndex_ = 0;
    active_ = false;
    emit Changed();
}

QStringList TControlLocalizer::Languages() const {
    QStringList names;
    for (const Language& language : languages_)
        names << language.name;
    return names;
}

void TControlLocalizer::SetLanguageIndex(int index) {
    if (index == languageIndex_)
        return;
    languageIndex_ = index;
    emit Changed();
}

void TControlLocalizer::SetActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    emit Changed();
}

QString TControlLocalizer::Text(ControlTextId id) const {
    const ControlTextInfo& info = infoOf(id);
    if (active_ && languageIndex_ >= 0 && languageIndex_ < int(languages_.size())) {
        const auto& texts = languages_[size_t(languageIndex_)].texts;
        if (auto it = texts.find(QString::fromLatin1(info.key)); it != texts.end())
            return it->second;
    }
    return QString::fromUtf8(info.builtIn);
}

TControlLocalizer& ControlLocalizer() {
    static TControlLocalizer localizer;
    return localizer;
}

QString ControlText(ControlTextId id) {
    return ControlLocalizer().Text(id);
}

bool LoadControlTranslations(TControlLocalizer& localizer, const QString& folder) {
    const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    const QString path = QDir(dir).filePath(QString::fromLatin1(kControlTranslationFile));
    if (!QFileInfo(path).isFile())
        return false;
    try {
        localizer.LoadFromFile(path);
    } catch (const Exception&) {
        // The file is optional: one that cannot be read counts as none, rather
        // than stopping the module's start-up.
        return false;
    }
    localizer.SetLanguageIndex(1);
    localizer.SetActive(true);
    return true;
}

} // namespace ui

#pragma once

#include "core/Export.h"

#include <QString>
#include <QStringList>
#include <functional>

// An ordered list of text lines, as SQL texts and NAME=VALUE parameter lists are
// held. Text joins the lines with CR LF (each line ended by it); SetText splits on
// CR LF, LF or CR. Value(name) finds the first NAME=VALUE line whose name matches
// without regard to letter case. OnChanging runs before every change (a failure
// there leaves the list as it was); OnChange runs after every change.
class EXPEDICAO_CORE_EXPORT StringList {
public:
    StringList() = default;
    StringList(std::initializer_list<QString> lines);
    explicit StringList(QStringList lines);

    int Count() const { return static_cast<int>(lines_.size()); }
    bool IsEmpty() const { return lines_.isEmpty(); }
    const QString& operator[](int index) const { return lines_.at(index); }
    const QString& Strings(int index) const { return lines_.at(index); }
    const QStringList& Lines() const { return lines_; }

    void Add(const QString& line);
    void Insert(int index, const QString& line);
    void Delete(int index);
    void Put(int index, const QString& line);
    void Clear();
    void Assign(const StringList& other);
    void SetLines(QStringList lines);

    QString Text() const;
    void SetText(const QString& text);

    // NAME=VALUE access.
    int IndexOfName(const QString& name) const;
    QString Value(const QString& name) const; // empty when missing
    void SetValue(const QString& name, const QString& value);
    static QString NameOf(const QString& line);
    static QString ValueOf(const QString& line);

    std::function<void()> OnChanging;
    std::function<void()> OnChange;

private:
    void changing();
    void changed();
    QStringList lines_;
};

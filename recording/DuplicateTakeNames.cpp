#include "recording/DuplicateTakeNames.h"

#include "recording/RecordingControl.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

QString TakeNameUsesText(const std::vector<TakeNameUse>& uses) {
    QStringList lists;
    QStringList rows;
    const auto endList = [&](const QString& title) {
        const QString word = rows.size() == 1 ? QStringLiteral("row") : QStringLiteral("rows");
        lists << QStringLiteral("%1 %2 %3").arg(title, word, rows.join(QStringLiteral(", ")));
        rows.clear();
    };
    const int listed = std::min(int(uses.size()), kListedRows);
    for (int i = 0; i < listed; ++i) {
        if (i > 0 && uses[i].title != uses[i - 1].title) {
            endList(uses[i - 1].title);
        }
        rows << QString::number(uses[i].row);
    }
    if (listed < int(uses.size())) {
        rows << QStringLiteral("…");
    }
    endList(uses[listed - 1].title);
    return lists.join(QStringLiteral("; "));
}

std::vector<DuplicateTakeName> FindDuplicateTakeNames(const std::vector<PromptSheet>& sheets) {
    std::vector<DuplicateTakeName> names; // every take name, in the order of its first use
    QHash<QString, size_t> indexOf;
    for (const PromptSheet& sheet : sheets) {
        for (const int row : sheet.rows) {
            const QString name = sheet.cellText(row, kTakeNameColumn);
            if (!IsTakeName(name)) {
                continue;
            }
            auto at = indexOf.constFind(name);
            if (at == indexOf.constEnd()) {
                at = indexOf.insert(name, names.size());
                names.push_back({name, {}});
            }
            names[*at].uses.push_back({sheet.title, row + 1});
        }
    }
    std::erase_if(names, [](const DuplicateTakeName& name) { return name.uses.size() < 2; });
    return names;
}

QString DuplicateTakeNamesMessage(const std::vector<DuplicateTakeName>& duplicates) {
    if (duplicates.empty()) {
        return {};
    }
    QStringList lines{
        QStringLiteral("Take names used by more than one row (such rows record into one file):")};
    const int listed = std::min(int(duplicates.size()), kListedNames);
    for (int i = 0; i < listed; ++i) {
        lines << QStringLiteral("\"%1\": %2")
                     .arg(duplicates[i].name, TakeNameUsesText(duplicates[i].uses));
    }
    if (listed < int(duplicates.size())) {
        lines << QStringLiteral("and %1 more.").arg(duplicates.size() - listed);
    }
    return lines.join(u'\n');
}

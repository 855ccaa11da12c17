/*
 * Finds the take names that several rows share and words them for the user. One search reads the
 * names from the prompt sheets' cells, the other from the sheets' name indices; both go sheet by
 * sheet, number the names by first use and keep those with two uses or more.
 * DuplicateTakeNamesMessage turns either result into lines and has TakeNameUsesText word the rows
 * of each name.
 */
#include "recording/DuplicateTakeNames.h"

#include "recording/RecordingControl.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

// Needs at least one use, as the last group takes its title from uses[listed - 1].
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
        // A change of title closes the group, so the uses of one sheet have to be adjacent, as
        // both searches leave them.
        if (i > 0 && uses[i].title != uses[i - 1].title) {
            endList(uses[i - 1].title);
        }
        rows << QString::number(uses[i].row);
    }
    // The mark joins the last group before it is closed and counts for the plural: row 3 and the
    // mark read "day2 rows 3, …".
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
                // The size before push_back is the index the new name is about to get.
                at = indexOf.insert(name, names.size());
                names.push_back({name, {}});
            }
            // Sheet rows count from 0, the workbook's from 1.
            names[*at].uses.push_back({sheet.title, row + 1});
        }
    }
    // The positions in indexOf no longer hold after this.
    std::erase_if(names, [](const DuplicateTakeName& name) { return name.uses.size() < 2; });
    return names;
}

namespace {

// A row that uses a take name: its sheet, its row and the number of its name.
struct NameUse {
    std::size_t sheet;
    int row;
    int name;
};

} // namespace

std::vector<DuplicateTakeName> FindDuplicateTakeNames(const std::vector<TitledTakeNames>& sheets,
                                                      int firstRow) {
    std::size_t entries = 0;
    for (const TitledTakeNames& sheet : sheets) {
        entries += sheet.names->rows.size();
    }
    // Room for the case that every entry has a different name.
    TakeNameTable numbers(entries);
    std::vector<TakeNameUnits> names; // per number: the name, in the order of its first use
    std::vector<int> useCounts;
    std::vector<NameUse> uses;
    uses.reserve(entries);
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const TakeNameIndex& index = *sheets[s].names;
        for (std::size_t entry = 0; entry < index.rows.size(); ++entry) {
            if (index.rows[entry] < firstRow) {
                continue;
            }
            // A negative answer means the name is new and was stored under names.size(), so it
            // must be pushed at once to keep names and useCounts in step with the table.
            int name = numbers.FindOrAdd(index.names[entry], int(names.size()));
            if (name < 0) {
                name = int(names.size());
                names.push_back(index.names[entry]);
                useCounts.push_back(0);
            }
            ++useCounts[std::size_t(name)];
            uses.push_back({s, index.rows[entry], name});
        }
    }
    std::vector<DuplicateTakeName> duplicates;
    // Maps a name's number to its place in duplicates, -1 for a name used once. With use counts 1,
    // 2, 3 it becomes -1, 0, 1.
    std::vector<int> duplicateOf(names.size(), -1);
    for (std::size_t name = 0; name < names.size(); ++name) {
        if (useCounts[name] > 1) {
            duplicateOf[name] = int(duplicates.size());
            duplicates.push_back({names[name].Text(), {}});
        }
    }
    // Going through uses in the order they were gathered gives each name its rows in sheet and row
    // order.
    for (const NameUse& use : uses) {
        if (const int duplicate = duplicateOf[std::size_t(use.name)]; duplicate >= 0) {
            duplicates[std::size_t(duplicate)].uses.push_back(
                {sheets[use.sheet].title, use.row + 1});
        }
    }
    return duplicates;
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
        // With 13 names, 10 are listed and the line says "and 3 more."
        lines << QStringLiteral("and %1 more.").arg(duplicates.size() - listed);
    }
    return lines.join(u'\n');
}

#pragma once

#include <QHash>
#include <QString>

#include <memory>

class CTakeFolderWatch;

// The watches of one session's take folders, by folder: the lists of the session whose takes
// go to one folder share its watch, and so which take runs there, while a list of another
// session has a watch of its own. A watch lasts while a list holds it, and may outlive the
// registry. User-interface thread only.
class CTakeFolderWatches {
public:
    CTakeFolderWatches() = default;
    CTakeFolderWatches(const CTakeFolderWatches&) = delete;
    CTakeFolderWatches& operator=(const CTakeFolderWatches&) = delete;

    // The watch of folder, made on first use and shared while anyone holds it.
    std::shared_ptr<CTakeFolderWatch> For(const QString& folder);

private:
    // Forgets the folders no list watches any more.
    void DropUnheld();

    QHash<QString, std::weak_ptr<CTakeFolderWatch>> m_watches;
};

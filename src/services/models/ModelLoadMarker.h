#pragma once

#include <QString>

namespace quorvel {

// Remembers on disk which model loads are under way, so that a model whose load
// took Quorvel down is not loaded again at the next start (which would crash it
// again, at every start). A load writes a small marker file into the models
// folder before it begins and removes it when it ends; a marker left by a
// process that no longer runs means that load never finished. Markers of
// running processes (this one included) are loads in progress. Usable from
// any thread.
class ModelLoadMarker {
public:
    // Marks one load for its lifetime.
    class Guard {
    public:
        Guard() = default;
        ~Guard();
        Guard(Guard &&other) noexcept;
        Guard &operator=(Guard &&other) noexcept;
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;

    private:
        friend class ModelLoadMarker;
        Guard(QString file, QByteArray content);
        void release();

        QString m_file;       // empty when the marker could not be written
        QByteArray m_content; // what this load wrote
    };

    // `folder` holds the markers: the models folder. An empty folder marks nothing.
    explicit ModelLoadMarker(QString folder);

    // Whether a load of `path` began in a process that ended before it finished.
    bool lastLoadFailed(const QString &path) const;
    // Marks a load of `path` as under way until the guard goes.
    [[nodiscard]] Guard begin(const QString &path) const;
    // Forgets the unfinished load of `path`: a fresh install of it was checked.
    void clear(const QString &path) const;

    // The marker file of `path` (for tests).
    QString markerFile(const QString &path) const;

private:
    QString m_folder;
};

} // namespace quorvel

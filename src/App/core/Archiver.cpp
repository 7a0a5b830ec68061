/*
 * Supplies the archiver base's defaults: close forgets the path, writeRow does nothing, count
 * gives 0 and the text queries give empty text. The Locked forms and the accessors take the
 * recursive lock.
 */
#include "App/core/Archiver.h"

namespace Tavo::Kestrom {

Archiver::Archiver(ZelString path)
    : _path(std::move(path))
{
}

Archiver::~Archiver() = default;

void Archiver::close()
{
    std::lock_guard guard(_lock);
    _path.clear();
}

void Archiver::writeRow(const CsvExportRow&) { }

i32 Archiver::count(const LogQueryFilter&)
{
    return 0;
}

ZelString Archiver::description() const
{
    return ZelString();
}

ZelString Archiver::lastError() const
{
    return ZelString();
}

ZelString Archiver::buildQuery(const LogQueryFilter&, bool) const
{
    return ZelString();
}

bool Archiver::archiveLocked(const SiteState& state)
{
    // The lock is recursive, so an archive implementation may take lock() again without
    // deadlocking.
    std::lock_guard guard(_lock);
    return archive(state);
}

bool Archiver::queryLocked(const LogQueryFilter& filter, ArchiverListener* listener)
{
    std::lock_guard guard(_lock);
    return query(filter, listener);
}

ZelString Archiver::path() const
{
    std::lock_guard guard(_lock);
    return _path;
}

bool Archiver::opened() const
{
    std::lock_guard guard(_lock);
    return _opened;
}

} // namespace Tavo::Kestrom

#pragma once
// The zone table the program carries and the process-wide zone database filled from it.
#include <boost/date_time/local_time/local_time.hpp>

#include <span>

namespace Tavo {

using ZelZoneDatabase = boost::local_time::tz_database;

// The zone lines, one zone each, in the zone library's comma-separated format.
std::span<const char* const> zoneTableRows();

// Hands every row to the database's line parser; a row it cannot parse throws its exception.
void loadZoneTable(ZelZoneDatabase& database);

// Created and filled on first use (safe from any thread), kept until process exit.
ZelZoneDatabase& zoneDatabase();

} // namespace Tavo

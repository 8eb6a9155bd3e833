/*
 * Keeps the process-wide table of database drivers: both functions trim and upper-case the name
 * first, so " sqlite " finds "SQLITE"; an unknown name gives a null pointer.
 */
#include "db/Driver.h"

#include "Registry_p.h"

namespace db {

void RegisterDriver(const QString& name, std::shared_ptr<Driver> driver) {
    const QString key = name.trimmed().toUpper();
    if (driver)
        detail::registry().drivers[key] = std::move(driver);
    else
        detail::registry().drivers.erase(key);
}

std::shared_ptr<Driver> FindDriver(const QString& name) {
    const auto& drivers = detail::registry().drivers;
    const auto it = drivers.find(name.trimmed().toUpper());
    return it == drivers.end() ? nullptr : it->second;
}

} // namespace db

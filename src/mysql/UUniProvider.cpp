/*
 * Runs mysql_library_init once per process, however many providers are constructed.
 */
#include "mysql/UUniProvider.h"

#include <mysql.h>

TMySQLUniProvider::TMySQLUniProvider()
{
    static const bool initialised = [] { return mysql_library_init(0, nullptr, nullptr) == 0; }();
    (void)initialised;
}

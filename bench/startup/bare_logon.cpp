// What a command-line run costs before it does any work of its own: a process that loads the two
// libraries every run needs (Qt Core and the MariaDB connector), makes the application object,
// logs on to the server and off again, and ends as a command-line run ends (without tearing the
// libraries down). bench/run starts it once per workbook beside the one-workbook runs.
// usage: bare_logon HOST PORT USER PASSWORD DATABASE
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <mysql.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: bare_logon HOST PORT USER PASSWORD DATABASE\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    mysql_library_init(0, nullptr, nullptr);
    MYSQL *connection = mysql_init(nullptr);
    if (!mysql_real_connect(connection, argv[1], argv[3], argv[4], argv[5], unsigned(std::atoi(argv[2])), nullptr, 0)) {
        std::fprintf(stderr, "bare_logon: %s\n", mysql_error(connection));
        ::_exit(1);
    }
    mysql_close(connection);
    ::_exit(0);
}

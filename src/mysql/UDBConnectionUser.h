#pragma once
// An object made by name that works on a database connection (the table writer, the database
// reader): the convert object factory hands it the connection after making it.
class TUniConnection;

class IDBConnectionUser {
public:
    virtual ~IDBConnectionUser() = default;
    virtual void SetConnection(TUniConnection *connection) = 0;
};

#pragma once
// Small web helpers: the maker's web service address, an HTTP GET of a text, a URL's file name.
#include <QString>

inline constexpr const char *DefaultWebServiceUrl = "https://www.rondelo.example/service/";

// The web service's base address (scheme, host and base path, ending in "/"): the environment
// variable RONDELO_SERVICE_URL when set, else the registry value "WebServiceUrl" of
// "Software\Korvanta\Rondelo" when set, otherwise DefaultWebServiceUrl.
QString WebServiceUrl();
// An HTTP GET: the body as UTF-8 text when the status is 200, otherwise empty. A transport failure
// (no connection, timeout) raises an Exception with the network's message.
QString HttpGetText(const QString &url, int timeoutMs = 15000);
// What follows the last "/" ("a/b/c.xlsx" gives "c.xlsx"); the whole text when it has none.
QString UrlFileName(const QString &url);

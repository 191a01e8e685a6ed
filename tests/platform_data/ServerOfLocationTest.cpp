// The server a database location names, as the day-end screen shows it.
#include "platform/data/DatabaseLocation.h"

#include <gtest/gtest.h>

TEST(ServerOfLocation, ServerLocationsGiveTheHostFilesOfThisMachineNone) {
    const struct {
        const char *location, *server;
    } cases[] = {
        {"/srv/pos/STOCK.FDB", ""},
        {"Data/STOCK.FDB", ""},
        {"STOCK.FDB", ""},
        {"C:\\Gavo\\Data\\STOCK.FDB", ""},
        {"./Data/a:b.fdb", ""},
        {"/srv/pos/odd:name.fdb", ""},
        {"", ""},
        {"backoffice:/srv/pos/STOCK.FDB", "backoffice"},
        {"backoffice/3051:/srv/pos/STOCK.FDB", "backoffice"},
        {"SERVER01:C:\\Gavo\\Data\\STOCK.FDB", "SERVER01"},
        {" pos-server.shop:stock ", "pos-server.shop"},
        {"localhost:/srv/pos/STOCK.FDB", "localhost"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServerOfLocation(QString::fromLatin1(c.location)), QString::fromLatin1(c.server)) << c.location;
}

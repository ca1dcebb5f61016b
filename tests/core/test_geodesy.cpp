#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/numerics/Geodesy.h"
#include "tests/core/NumericExpect.h"

// Reference coordinates were computed independently of this code: the
// meridian arc by numerical integration and the full transverse Mercator by
// the Krueger n-series (Karney 2011) in python3 (R gives the same to the
// millimetre).  The system's series stops at the third power of the
// longitude difference in the easting: 3 degrees off the central meridian
// at the equator that leaves 0.11 m, which stays.
TEST(Geodesy, LatLonToUTM)
{
    const struct { double lat, lon; int zone; double e, n; double tolerance; } cases[] = {
        {10, 3, 31, 500000.000, 1105412.491, 0.001},
        {-10, 3, 31, 500000.000, 8894587.509, 0.001},
        // Full series 381777.034; the truncated one (python from Snyder 1987,
        // eqs. 8-9 and 8-10 cut as described) 381777.033.
        {45, 7.5, 32, 381777.033, 4984044.798, 0.001},
    };
    for (const auto& c : cases) {
        double e, n;
        int zone;
        LatLonToUTM(c.lat, c.lon, e, n, zone);
        EXPECT_EQ(zone, c.zone) << c.lat << " " << c.lon;
        EXPECT_NEAR(e, c.e, c.tolerance) << c.lat << " " << c.lon;
        EXPECT_NEAR(n, c.n, c.tolerance) << c.lat << " " << c.lon;
        EXPECT_EQ(LatLonToUTMEasting(c.lat, c.lon), e);
        EXPECT_EQ(LatLonToUTMNorthing(c.lat, c.lon), n);
        EXPECT_EQ(LatLonToUTMZone(c.lat, c.lon), zone);
    }
    // (0, 0): the truncated series gives 166021.550 (R, and python from
    // Snyder's equations); the full series 166021.443.
    const double e0 = LatLonToUTMEasting(0, 0);
    EXPECT_NEAR(e0, 166021.550, 0.001);
    EXPECT_NEAR(e0 - 166021.4431, 0.107, 0.002);
    EXPECT_NEAR(LatLonToUTMNorthing(0, 0), 0, 1e-6);

    EXPECT_EQ(LatLonToUTMZone(10, -0.5), 30);
    EXPECT_EQ(LatLonToUTMZone(10, 0.5), 31);
    EXPECT_EQ(LatLonToUTMZone(0, 180), 61);
    EXPECT_EQ(LatLonToUTMZone(60, 5.9), 31);  // no Norway exception
    EXPECT_EQ(LatLonToUTMZone(10, std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_TRUE(std::isnan(LatLonToUTMEasting(std::numeric_limits<double>::quiet_NaN(), 3)));
}

TEST(Geodesy, UTMToLatLonAndRoundTrips)
{
    double lat, lon;
    // Southern hemisphere: the latitude comes back positive.
    UTMToLatLon(31, false, 500000, 8894587.509, lat, lon);
    EXPECT_NEAR(lat, 10.0, 1e-6);
    EXPECT_NEAR(lon, 3.0, 1e-6);
    EXPECT_EQ(UTMToLatitude(31, false, 500000, 8894587.509), lat);
    EXPECT_EQ(UTMToLongitude(31, false, 500000, 8894587.509), lon);
    // Krueger-series coordinates of (52, 0.1) (python, as above).
    EXPECT_NEAR(UTMToLatitude(31, true, 300933.9364, 5765009.5644), 52.0, 1e-6);
    EXPECT_NEAR(UTMToLongitude(31, true, 300933.9364, 5765009.5644), 0.1, 1e-6);

    const struct { double lat, lon; } points[] = {{52, 0.1}, {60, 5.9}, {-33.9, 18.4}};
    for (const auto& p : points) {
        double e, n;
        int zone;
        LatLonToUTM(p.lat, p.lon, e, n, zone);
        UTMToLatLon(zone, p.lat >= 0, e, n, lat, lon);
        EXPECT_NEAR(lat, std::fabs(p.lat), 1e-5) << p.lat << " " << p.lon;
        EXPECT_NEAR(lon, p.lon, 1e-5) << p.lat << " " << p.lon;
    }
}

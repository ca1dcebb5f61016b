/*
 * Converts between latitude and longitude in degrees and UTM metres. LatLonToUTM measures the
 * meridian arc to the latitude and adds power series in the distance from the zone's central
 * meridian; UTMToLatLon turns the northing back into a latitude on that meridian and corrects it
 * for the easting. The single-value functions run the full conversion and keep one result. Nothing
 * but constants is shared, so calls may come in any order.
 */
#include "core/numerics/Geodesy.h"

#include <cmath>
#include <limits>
#include <numbers>
#include "core/base/MissingValue.h"

namespace {

constexpr double kSemiMajorAxis = 6378137.0;
constexpr double kAxisRatio = 0.996647189296811906; // semi-minor / semi-major
constexpr double kE2 = 1 - kAxisRatio * kAxisRatio; // first eccentricity squared
constexpr double kEp2 = kE2 / (1 - kE2);            // second eccentricity squared
constexpr double kK0 = 0.9996;
constexpr double kFalseEasting = 500000.0;
constexpr double kFalseNorthingSouth = 10000000.0;
constexpr double kDegree = std::numbers::pi / 180;

// The factor of the latitude in the meridian arc series.
constexpr double kE4 = kE2 * kE2;
constexpr double kE6 = kE4 * kE2;
constexpr double kE8 = kE6 * kE2;
constexpr double kArc0 = 1 - kE2 / 4 - 3 * kE4 / 64 - 5 * kE6 / 256 - 175 * kE8 / 16384;

// Meridian arc from the equator to latitude phi (radians), terms to sin 8phi.
double MeridianArc(double phi)
{
    return kSemiMajorAxis
           * (kArc0 * phi
              - (3 * kE2 / 8 + 3 * kE4 / 32 + 45 * kE6 / 1024 + 105 * kE8 / 4096) * std::sin(2 * phi)
              + (15 * kE4 / 256 + 45 * kE6 / 1024 + 525 * kE8 / 16384) * std::sin(4 * phi)
              - (35 * kE6 / 3072 + 175 * kE8 / 12288) * std::sin(6 * phi)
              + (315 * kE8 / 131072) * std::sin(8 * phi));
}

// The zone of a longitude, 0 when it has none.
int ZoneOf(double longitude)
{
    // Adding 180 first keeps the operand non-negative from -180 up, so truncation acts as floor:
    // -75 gives trunc(17.5) + 1 = 18, while truncating -12.5 directly would land one strip too far
    // east.
    const double z = longitude >= 0 ? std::trunc(longitude / 6) + 31
                                    : std::trunc((longitude + 180) / 6) + 1;
    // Written negated so that NaN fails too; the bound keeps the cast below within int, as an
    // out-of-range conversion is undefined.
    if (!(std::fabs(z) < 1e6))
        return 0;
    return static_cast<int>(z);
}

}  // namespace

void LatLonToUTM(double latitude, double longitude, double& easting, double& northing, int& zone)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || ZoneOf(longitude) == 0) {
        easting = northing = kNaN;
        zone = 0;
        return;
    }
    zone = ZoneOf(longitude);
    const double phi = latitude * kDegree;
    // Zone 18 gives 108 - 183 = -75 degrees.
    const double lambda0 = (zone * 6 - 183) * kDegree;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double tanPhi = std::tan(phi);
    // Radius of curvature across the meridian, which scales the east-west terms.
    const double nu = kSemiMajorAxis / std::sqrt(1 - kE2 * sinPhi * sinPhi);
    const double t = tanPhi * tanPhi;
    const double c = kEp2 * cosPhi * cosPhi;
    // Longitude difference in radians, shrunk by cosPhi as the parallels are. It is 0 on the
    // central meridian, leaving the easting at exactly 500000.
    const double a = (longitude * kDegree - lambda0) * cosPhi;
    const double a2 = a * a;

    // Odd powers of a, so points equally far east and west lie symmetrically about the false
    // easting.
    easting = kFalseEasting + kK0 * nu * (a + (1 - t + c) * a2 * a / 6);
    northing = kK0
               * (MeridianArc(phi)
                  + nu * tanPhi * (a2 / 2 + (5 - t + 9 * c + 4 * c * c) * a2 * a2 / 24));
    // The equator itself counts as northern and gets no offset.
    if (latitude < 0)
        northing += kFalseNorthingSouth;
}

double LatLonToUTMEasting(double latitude, double longitude)
{
    // Left uninitialised because LatLonToUTM assigns all three outputs on both of its paths.
    double e, n;
    int z;
    LatLonToUTM(latitude, longitude, e, n, z);
    return e;
}

double LatLonToUTMNorthing(double latitude, double longitude)
{
    double e, n;
    int z;
    LatLonToUTM(latitude, longitude, e, n, z);
    return n;
}

int LatLonToUTMZone(double latitude, double longitude)
{
    double e, n;
    int z;
    LatLonToUTM(latitude, longitude, e, n, z);
    return z;
}

void UTMToLatLon(int zone, bool northern, double easting, double northing, double& latitude,
                 double& longitude)
{
    if (!std::isfinite(easting) || !std::isfinite(northing)) {
        latitude = longitude = kNaN;
        return;
    }
    const double y = northern ? northing : kFalseNorthingSouth - northing;
    const double x = easting - kFalseEasting;
    // The 6.0 moves the product into double, so a large zone cannot overflow int.
    const double lambda0 = (zone * 6.0 - 183) * kDegree;

    // Footpoint latitude.
    const double mu = y / kK0 / (kSemiMajorAxis * kArc0);
    const double r = std::sqrt(1 - kE2);
    const double e1 = (1 - r) / (1 + r);
    const double e1_2 = e1 * e1;
    const double e1_3 = e1_2 * e1;
    const double e1_4 = e1_3 * e1;
    // Approximate inverse of MeridianArc: the latitude whose arc from the equator is y / kK0.
    const double phi1 = mu + (3 * e1 / 2 - 27 * e1_3 / 32) * std::sin(2 * mu)
                        + (21 * e1_2 / 16 - 55 * e1_4 / 32) * std::sin(4 * mu)
                        + (151 * e1_3 / 96) * std::sin(6 * mu)
                        + (1097 * e1_4 / 512) * std::sin(8 * mu);

    const double sin1 = std::sin(phi1);
    const double cos1 = std::cos(phi1);
    const double tan1 = std::tan(phi1);
    const double w = 1 - kE2 * sin1 * sin1;
    const double c1 = kEp2 * cos1 * cos1;
    const double t1 = tan1 * tan1;
    const double n1 = kSemiMajorAxis / std::sqrt(w);
    // Radius of curvature along the meridian; n1 is the one across it.
    const double r1 = kSemiMajorAxis * (1 - kE2) / (w * std::sqrt(w));
    // Counterpart of a in LatLonToUTM. At an easting of 500000 it is 0, so phi equals phi1 and
    // lambda equals lambda0.
    const double d = x / (n1 * kK0);
    const double d2 = d * d;
    const double d3 = d2 * d;
    const double d4 = d3 * d;

    const double phi =
        phi1
        - (n1 * tan1 / r1)
              * (d2 / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * kEp2) * d4 / 24
                 + (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * kEp2 - 3 * c1 * c1) * d4 * d2
                       / 720);
    // Odd powers of d carry the east or west sign; dividing by cos1 undoes the cosPhi factor of
    // the forward direction.
    const double lambda =
        lambda0
        + (d - (1 + 2 * t1 + c1) * d3 / 6
           + (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * kEp2 + 24 * t1 * t1) * d3 * d2 / 120)
              / cos1;
    latitude = phi / kDegree;
    longitude = lambda / kDegree;
}

double UTMToLatitude(int zone, bool northern, double easting, double northing)
{
    double lat, lon;
    UTMToLatLon(zone, northern, easting, northing, lat, lon);
    return lat;
}

// Unlike the latitude, this result depends on zone, through the central meridian.
double UTMToLongitude(int zone, bool northern, double easting, double northing)
{
    double lat, lon;
    UTMToLatLon(zone, northern, easting, northing, lat, lon);
    return lon;
}

#pragma once

// Geographic and UTM coordinates on the WGS84 ellipsoid by the transverse
// Mercator power series of the USGS formulas (Snyder).  Degrees in and out,
// metres; zones from 6-degree strips without the Norway and Svalbard
// exceptions.  A NaN or infinite coordinate gives NaN and zone 0.

// Zone = trunc(lon/6) + 31 for lon >= 0, trunc((lon + 180)/6) + 1 otherwise;
// the central meridian is zone * 6 - 183.  A southern latitude adds
// 10 000 000 m to the northing.  The series stops at the third power of the
// longitude difference in the easting and the fourth in the northing.
void LatLonToUTM(double latitude, double longitude, double& easting, double& northing, int& zone);
double LatLonToUTMEasting(double latitude, double longitude);
double LatLonToUTMNorthing(double latitude, double longitude);
int LatLonToUTMZone(double latitude, double longitude);

// The inverse.  For the southern hemisphere (northern false) the northing
// used is 10 000 000 - northing and the latitude comes out positive (the
// hemisphere is kept apart from it); the longitude is signed, east positive.
void UTMToLatLon(int zone, bool northern, double easting, double northing, double& latitude,
                 double& longitude);
double UTMToLatitude(int zone, bool northern, double easting, double northing);
double UTMToLongitude(int zone, bool northern, double easting, double northing);

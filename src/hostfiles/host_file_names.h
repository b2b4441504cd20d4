#pragma once
// The files of the host directory the module reads and writes, by name.

namespace redeem::hostfiles {

inline constexpr const char *signedInUserFile = "Kestrel.ini";
inline constexpr const char *signInRecordFile = "Kestrel.dat";
inline constexpr const char *permissionFile = "Power.dat";
inline constexpr const char *accountingLinkFile = "Bill.ini";
inline constexpr const char *voucherHandOffFile = "public.ini";
inline constexpr const char *searchSettingsFile = "Search.ini";
inline constexpr const char *checkedPictureFile = "Bitmap1.bmp";
inline constexpr const char *uncheckedPictureFile = "Bitmap2.bmp";
inline constexpr const char *cellBackgroundFile = "Bitmap3.bmp";
// The CSV column profile of each account's bank statements.
inline constexpr const char *statementProfileFile = "Statement.ini";

} // namespace redeem::hostfiles

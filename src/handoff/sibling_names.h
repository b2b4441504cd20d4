#pragma once
// The suite's programs and library that cashing documents are handed to,
// named the suite's way; the platform maps them to the files beside the host.

namespace redeem::handoff {

inline constexpr const char *voucherProgram = "Vouchpost.exe";
inline constexpr const char *voucherLibrary = "Ledgerbook.dll";
inline constexpr const char *reportProgram = "Printdesk.exe";
// The source flag of vouchers made from cashing documents, and the second
// argument of the voucher program.
inline constexpr const char *cashingSourceFlag = "S";
// The title of the report program's window while a report is open.
inline constexpr const char *reportWindowTitle = "TFormPrintdesk";

} // namespace redeem::handoff

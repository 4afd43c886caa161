// The company's name in each spelling the program writes it.
#pragma once

// Folders below the shared data and configuration roots ("ORVEX/Configuration").
inline constexpr char kCompanyFolder[] = "ORVEX";
// The registry key below Software and the company's folder below the
// common program files ("Orvex Shared").
inline constexpr char kCompanyName[] = "Orvex";
// The copyright holder written into the info lists of the wave files the
// program writes.
inline constexpr char kCompanyCopyright[] = "ORVEX AG";

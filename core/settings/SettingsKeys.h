#pragma once

// Sections and defaults of Att.ini that more than one place reads or writes.
namespace core::SettingsKeys {

inline constexpr char AttIniName[] = "Att.ini";

inline constexpr char System[] = "System";
inline constexpr char CommSetting[] = "CommSetting";
inline constexpr char FormSetting[] = "FormSetting";
inline constexpr char ExportSetting[] = "ExportSetting";
inline constexpr char Customization[] = "Customization";
inline constexpr char LanguageId[] = "LanguageId";

inline constexpr char DefaultRegPath[] = "SOFTWARE\\Quelt\\Palvenora Roririzu";
inline constexpr char DefaultLanguage[] = "Chinese";
inline constexpr char DefaultFirstRunLanguage[] = "English";
inline constexpr char DefaultLanguageLcid[] = "1033";
// Handed to face terminals for their time setting; the program itself never contacts it.
inline constexpr char DefaultNtpServer[] = "129.6.15.28";

} // namespace core::SettingsKeys

#pragma once

#include "terminals/commands/CommandContext.h"
#include "terminals/protocol/ParamPages.h"

namespace terminals {

// Model name (0x48): up to the first zero byte, at most 8 characters, into ctx.machine.Model.
bool ReadMachineModel(const CommandContext &ctx);
// The model from the terminal list's cache when it holds one, else read and cached.
bool GetMachineModel(const CommandContext &ctx, QString &cachedModel);

// Parameter page 1 (0x30) into 16 bytes; ctx.machine.FirmwareVer = its first 8 characters.
bool ReadParamPage1(const CommandContext &ctx, QByteArray &page1);
// Page 2 (0x32) as its 14-byte record; page 3 (0x34) as its 5-byte record.
bool ReadParamPage2(const CommandContext &ctx, QByteArray &record);
bool ReadParamPage3(const CommandContext &ctx, QByteArray &record);
bool WriteParamPage1(const CommandContext &ctx, const QByteArray &page1);
bool WriteParamPage2(const CommandContext &ctx, const QByteArray &record);
bool WriteParamPage3(const CommandContext &ctx, const QByteArray &record);

// The firmware text from the list's cache when it holds one, else from page 1 and cached; then sets
// ctx.machine.FirmwareVer and ctx.machine.ExtraUserBytes (needs ctx.machine.Model).
bool GetDeviceInfo(const CommandContext &ctx, QString &cachedFirmware, QByteArray &page1);

bool ReadExtendedInfo(const CommandContext &ctx, ExtendedInfo &info);       // 0x7A
bool WriteExtendedInfo(const CommandContext &ctx, const ExtendedInfo &info); // 0x7B

// Serial number (0x24): up to the first zero byte, at most 16 characters.
bool ReadSerialNumber(const CommandContext &ctx, QString &serial);
// The cards that put the terminal into adding and deleting mode (0x1C), as decimal texts.
bool ReadManagementCards(const CommandContext &ctx, QString &addCard, QString &deleteCard);

// The parameter dialog's fields from the terminal (a failed read leaves zeros and clears *readOk;
// the model must be known), and the fields written back. Save stops at the first failed page 1 or
// 2 write and fails too when the extended page or page 3 was not written.
TerminalParamFields LoadTerminalParams(const CommandContext &ctx, bool *readOk = nullptr);
bool SaveTerminalParams(const CommandContext &ctx, const TerminalParamFields &fields);

} // namespace terminals

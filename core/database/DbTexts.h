#pragma once

// Language keys of the messages about the database, with their default texts, for the forms that
// show them (section "Resource").
namespace core::DbTexts {

struct Text {
    const char *section;
    const char *key;
    const char *defaultText;
};

// The database cannot be opened or is not one of this program's (shown by the start-up, picture 2).
inline constexpr Text LinkDBError{"Resource", "LinkDBError", "数据库连接失败，请重新配置数据库！"};
// The start-up's first line in place of LinkDBError when the database is there and may hold data
// (read-only, damaged, locked, gone): configuring another one is not the remedy.
inline constexpr Text LinkDBErrorKept{"Resource", "LinkDBErrorKept",
                                      "无法打开数据库，数据库保持原样：请排除下列原因，不要另行配置数据库。"};
// The start-up's last line when the cause is none the program knows: the driver's own words.
inline constexpr Text LinkDBDriverSays{"Resource", "LinkDBDriverSays", "数据库驱动程序的原话：%s"};
// The start-up's second line under LinkDBError: which database (databaseLocation).
inline constexpr Text LinkDBErrorWhere{"Resource", "LinkDBErrorWhere", "数据库：%s"};
// ServerDbPrompts::cannotReachServer (picture 3).
inline constexpr Text LinkDBError2{"Resource", "LinkDBError2", "连接不到服务器，请确认服务器IP或密码是否输入正确！"};
// ServerDbPrompts::confirmCreate (caption MsgCaption2, no check box).
inline constexpr Text LinkDBError3{"Resource", "LinkDBError3", "数据库不存在，确定要创建吗？"};

} // namespace core::DbTexts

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
// The start-up's second line under LinkDBError: which database (databaseLocation).
inline constexpr Text LinkDBErrorWhere{"Resource", "LinkDBErrorWhere", "数据库：%s"};
// ServerDbPrompts::cannotReachServer (picture 3).
inline constexpr Text LinkDBError2{"Resource", "LinkDBError2", "连接不到服务器，请确认服务器IP或密码是否输入正确！"};
// ServerDbPrompts::confirmCreate (caption MsgCaption2, no check box).
inline constexpr Text LinkDBError3{"Resource", "LinkDBError3", "数据库不存在，确定要创建吗？"};

} // namespace core::DbTexts

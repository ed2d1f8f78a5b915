; インストーラーの日本語の文字列。
!insertmacro MUI_LANGUAGE "Japanese"

LangString ProductName ${LANG_JAPANESE} "ショートカットボタン"
LangString ShortcutName ${LANG_JAPANESE} "ショートカットボタンの設定"
LangString ShortcutComment ${LANG_JAPANESE} "画面の横にあるボタンの動作を設定します"
LangString RunSettingsProgram ${LANG_JAPANESE} "ショートカットボタンの設定を開く"
LangString StoppingAgent ${LANG_JAPANESE} "ボタン エージェントを停止しています..."
LangString StartingAgent ${LANG_JAPANESE} "ボタン エージェントを起動しています..."
LangString RemovingPrevious ${LANG_JAPANESE} "以前のインストールを削除しています:"
LangString FileInUse ${LANG_JAPANESE} "ショートカットボタンのプログラムが実行中のため、このファイルを置き換えられません。プログラムを終了してから、もう一度お試しください:"
LangString RemoveSettingsSection ${LANG_JAPANESE} "ボタンの設定も削除する"

; The installer's texts in English. Every language file defines the same strings; makensis -WX fails
; on one that is missing.
!insertmacro MUI_LANGUAGE "English"

LangString ProductName ${LANG_ENGLISH} "Shortcut Buttons"
LangString ShortcutName ${LANG_ENGLISH} "Shortcut Button Settings"
LangString ShortcutComment ${LANG_ENGLISH} "Choose what the buttons beside the screen do"
LangString RunSettingsProgram ${LANG_ENGLISH} "Open the shortcut button settings"
LangString StoppingAgent ${LANG_ENGLISH} "Stopping the button agent..."
LangString StartingAgent ${LANG_ENGLISH} "Starting the button agent..."
LangString RemovingPrevious ${LANG_ENGLISH} "Removing the earlier installation in"
LangString FileInUse ${LANG_ENGLISH} "A program of the shortcut buttons is still running and holds this file. Close it, then try again:"
LangString RemoveSettingsSection ${LANG_ENGLISH} "Also remove my button settings"

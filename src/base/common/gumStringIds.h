/*
 * Turns a single list of string-table entries into compile-time constants. The list is a macro
 * that takes another macro, X, and applies it to rows of name, number and text; whoever expands it
 * decides what becomes of the three columns. The enum at the end expands it with a helper that
 * keeps the name and the number and drops the text. A new entry is one more row in the list, and
 * the enum follows without being touched. The rows are joined by backslashes, so a row that has
 * another one after it must end in one.
 */
#pragma once

// Names of the string-table entries the program reads from Strings.txt. Each
// line holds the name, the entry's number and the start of its English text
// (its first line, up to the first character beyond ASCII), which a test
// holds against the shipped file; a changed or vanished entry fails it.
// Entries read as a base plus an offset are named by their base.
#define GUM_STRING_IDS(X) \
    X(STR_LOGGER_SIMULATED, 10, "Simulated logger") \
    X(STR_LOGGER_BRENNICK, 11, "Brennick logger") \
    X(STR_LOGGER_BRENNICK_PLUS, 12, "Brennick Plus logger") \
    X(STR_LOGGER_PARDOVINE, 13, "Pardovine meter") \
    X(STR_LOGGER_TUNDRANE, 15, "Tundrane") \
    X(STR_LOGGER_NONE, 16, "No logger") \
    X(STR_LOGGER_LUMIVASTA, 18, "Lumivasta") \
    X(STR_LOGGER_MIVA_USB, 20, "Miva USB") \
    X(STR_LOGGER_ZEMBROW, 21, "Zembrow") \
    X(STR_LOGGER_CINDRALLY, 23, "Cindrally") \
    X(STR_INPUT, 32, "Input") \
    X(STR_RUN_AUTOLOG, 33, "AutoLog") \
    X(STR_RUN_PERIODIC, 34, "Periodic") \
    X(STR_RUN_SNAPSHOT, 35, "Snapshot") \
    X(STR_RUN_TIMING, 39, "Timing") \
    X(STR_MONTH_ABBREVIATIONS, 96, "JanFebMarAprMayJunJulAugSepOctNovDec") \
    X(STR_WEEKDAY_ABBREVIATIONS, 97, "SunMonTueWedThuFriSat") \
    X(STR_POWER, 230, "Power") \
    X(STR_POWER_BATTERY_LOW, 231, "battery low") \
    X(STR_POWER_BATTERY_HALF, 232, "battery half full") \
    X(STR_POWER_BATTERY_GOOD, 233, "battery good") \
    X(STR_POWER_MAINS, 234, "mains adaptor") \
    X(STR_POWER_EXTERNAL, 235, "external power") \
    X(STR_NOT_SUPPORTED_BY_LOGGER, 253, "not supported by this logger") \
    X(STR_RANGE, 254, "range") \
    X(STR_NO_SENSOR, 264, "No sensor") \
    X(STR_DISABLED, 265, "Disabled") \
    X(STR_RESOLUTION, 278, "resolution") \
    X(STR_GAIN, 313, "gain") \
    X(STR_OFFSET, 314, "offset") \
    X(STR_CHANNEL_DETAILS, 330, "Channel Details") \
    X(STR_NEW_CHANNEL_DETAILS, 339, "New Channel Details") \
    X(STR_FILE, 351, "File") \
    X(STR_TEXT_WRITTEN, 418, "The text has been written to the logger.") \
    X(STR_TEXT_NOT_WRITTEN, 419, "The text could not be written to the") \
    X(STR_SETTING_UNSUPPORTED, 426, "This logger does not support this") \
    X(STR_TIME_BETWEEN_READINGS, 469, "Time between readings") \
    X(STR_TO, 490, "to") \
    X(STR_COUNT, 491, "Count") \
    X(STR_FOR, 492, "for") \
    X(STR_CANNOT_OPEN_FILE, 573, "Cannot open the file ") \
    X(STR_CANNOT_DUPLICATE_CHANNEL, 691, "The channel cannot be duplicated,") \
    X(STR_CANNOT_ADD_CHANNEL, 692, "Cannot add another channel. A document") \
    X(STR_SIMULATED_DATA, 804, "Simulated Data") \
    X(STR_SIMULATED_READINGS_FETCHED, 805, "Readings fetched from the simulated") \
    X(STR_SIMULATED_READINGS_MADE_UP, 806, "These readings were made up by the") \
    X(STR_TIME, 841, "time") \
    X(STR_FETCH_READ_ERROR, 843, "The file on the logger could not be") \
    X(STR_FETCH_NO_READINGS, 863, "The file on the logger holds no") \
    X(STR_DATA_FETCHED_FROM, 864, "Data fetched from") \
    X(STR_FETCH_FAILED, 865, "The file could not be fetched from the") \
    X(STR_NO_ROOM_FOR_EARLIER_READINGS, 872, "There is no room to keep the earlier") \
    X(STR_CLOCK_NOT_SET, 895, "The logger's clock could not be set.") \
    X(STR_CLOCK_SET_TO, 896, "The logger's clock has been set to") \
    X(STR_READINGS_NOT_SAVED, 900, "The readings have not been saved.") \
    X(STR_SAVE_THEM_FIRST, 901, "Do you want to save them first?") \
    X(STR_INFO_TITLE, 910, "Title") \
    X(STR_INFO_LOGGING_TYPE, 911, "Logging type") \
    X(STR_INFO_START_TIME, 912, "Start time") \
    X(STR_INFO_START_DATE, 913, "Start date") \
    X(STR_INFO_SAMPLE_INTERVAL, 914, "Sample interval") \
    X(STR_INFO_DURATION, 915, "Duration") \
    X(STR_INFO_READING_COUNT, 916, "Number of readings") \
    X(STR_MAXIMUM, 921, "Maximum") \
    X(STR_MINIMUM, 922, "Minimum") \
    X(STR_MEAN, 923, "Mean") \
    X(STR_WRONG_LOGGER_PARDOVINE, 964, "The system software was not installed,") \
    X(STR_SYSTEM_INSTALLED, 965, "The new system software has been") \
    X(STR_SYSTEM_RESTART_LOGGER, 966, "If the logger does not restart by") \
    X(STR_SYSTEM_FILE_MISSING, 970, "Missing logger system file") \
    X(STR_IN_FOLDER, 971, "in folder") \
    X(STR_REINSTALL_PROGRAM, 972, "Please reinstall this program and try") \
    X(STR_WRONG_LOGGER_TUNDRANE, 973, "The system software was not installed,") \
    X(STR_SYSTEM_INSTALL_FAILED, 974, "The system software could not be") \
    X(STR_SPECIAL_TIME_DIFFERENCE, 983, "Time Difference") \
    X(STR_SPECIAL_SPEED, 984, "Speed") \
    X(STR_SPECIAL_VELOCITY, 985, "Velocity") \
    X(STR_SPECIAL_ACCELERATION, 986, "Acceleration") \
    X(STR_SPECIAL_KINETIC_ENERGY, 987, "Kinetic Energy") \
    X(STR_SPECIAL_MOMENTUM, 988, "Momentum") \
    X(STR_SPECIAL_PERIOD, 989, "Period") \
    X(STR_SPECIAL_UNIT_S, 990, "s") \
    X(STR_SPECIAL_UNIT_M_PER_S, 991, "m/s") \
    X(STR_SPECIAL_UNIT_M_PER_S2, 992, "m/s") \
    X(STR_SPECIAL_UNIT_J, 993, "J") \
    X(STR_SPECIAL_UNIT_KG_M_PER_S, 994, "kg m/s") \
    X(STR_SENSOR_TEXTS, 1000, "(none)") \
    X(STR_SENSOR_LONG_TEXTS, 1100, "(none)") \
    X(STR_NEW_CHANNEL, 1158, "New Channel") \
    X(STR_UNIT_US, 1203, "us") \
    X(STR_UNIT_MS, 1241, "ms") \
    X(STR_UNIT_S, 1249, "s") \
    X(STR_UNITS, 1263, "units") \
    X(STR_MICROSECOND, 1303, "microsecond") \
    X(STR_MILLISECOND, 1341, "millisecond") \
    X(STR_SECOND, 1349, "second") \
    X(STR_DAYS, 1353, "days") \
    X(STR_HOURS, 1354, "hours") \
    X(STR_MINUTES, 1357, "minutes") \
    X(STR_HOUR, 1358, "hour") \
    X(STR_MINUTE, 1359, "minute") \
    X(STR_SECONDS, 1361, "seconds") \
    X(STR_DAY, 1362, "day") \
    X(STR_MILLISECONDS, 1364, "milliseconds") \
    X(STR_MICROSECONDS, 1365, "microseconds") \
    X(STR_TIP_CHANNEL_NAME, 1849, "Enter a name for this channel") \
    X(STR_TIP_CHANNEL_UNITS, 1850, "Enter the units for this channel") \
    X(STR_TIP_CHANNEL_VALUE, 1858, "Enter the value (or initial value) for") \
    X(STR_TIP_SCALE_MAXIMUM, 1859, "Enter the maximum of the channel's") \
    X(STR_TIP_SCALE_MINIMUM, 1860, "Enter the minimum of the channel's") \
    X(STR_IMAGE_MONTHS, 2000, "JanFebMarAprMayJunJulAugSepOctNovDec") \
    X(STR_IMAGE_SHORT_TEXTS, 2001, "Start") \
    X(STR_IMAGE_UNITS, 2017, "C") \
    X(STR_IMAGE_UNITS_LAST, 2063, "ml") \
    X(STR_IMAGE_MESSAGES, 2216, " Temperature") \
    X(STR_IMAGE_READY, 2262, " Ready") \
    X(STR_IMAGE_MESSAGES_LAST, 2271, " Goodbye") \
    X(STR_SYSTEM_INSTALL_TAKES_MINUTES, 2325, "Installing system software into the") \
    X(STR_LOGGER_STORES_NO_FILES, 2340, "This logger does not store files") \
    X(STR_WRONG_LOGGER_LUMIVASTA, 2371, "The system software was not installed,") \
    X(STR_UNTITLED, 2389, "Untitled") \
    X(STR_WRONG_LOGGER_ZEMBROW, 2396, "The system software was not installed,") \
    X(STR_CALIBRATION_STANDARD, 2398, "Standard") \
    X(STR_CALIBRATION_ALTERNATIVE, 2399, "Alternative") \
    X(STR_WRONG_LOGGER_CINDRALLY, 2421, "The system software was not installed,") \
    X(STR_RUN_FAST_TRIGGER, 2425, "Fast with Trigger") \
    X(STR_XY_AXES, 2440, "(XY)") \
    X(STR_WAITING, 2448, "Waiting") \
    X(STR_RUN_OSCILLOSCOPE, 2449, "Oscilloscope") \
    X(STR_SYSTEM_NEWER_AVAILABLE, 2450, "A newer version of the system software") \
    X(STR_SYSTEM_INSTALL_NOW, 2451, "Do you want to install the system") \
    X(STR_RECORDED_VALUES_READ_ONLY, 2480, "The values of this channel were") \
    X(STR_ADD_MANUAL_CHANNEL, 2481, "To type in values of your own, add a") \
    X(STR_GRADIENT, 2483, "Gradient (rate of change)") \
    X(STR_AREA_UNDER_GRAPH, 2484, "Area under the graph") \
    X(STR_MARKER_COLUMN, 2485, "Marker column: 1 for a marked reading,") \
    X(STR_BEST_STRAIGHT_LINE, 2489, "Best straight line")

// The enum is unscoped with int beneath it, so a base entry and an offset add up without a cast.
// STR_SENSOR_TEXTS + 5 gives the int 1005, which has no name of its own and needs none; turning
// such a sum back into a gumStringId takes a cast, and the fixed int type makes the whole range of
// int valid for it. Being unscoped, the names also land in the enclosing scope, so a variable or
// function there cannot take a name that stands in the list.
enum gumStringId : int
{
// Writes one enumerator for a row: the row STR_INPUT, 32, "Input" becomes STR_INPUT = 32 with its
// comma. The number is spelled out for each entry, so rows can be moved or taken out without
// shifting the value of a neighbour, which counting upwards by default would do. The text
// parameter has to be there because the rows pass three arguments, though it goes nowhere in this
// expansion. The #undef after the enum keeps the helper's name from reaching the code that
// includes this header.
#define GUM_STRING_ID(name, number, text) name = number,
    // Gaps in the numbers are fine, and the comma left after the last row is allowed in an
    // enumerator list. A name used by two rows stops the compilation, but a number used twice does
    // not: two names would then quietly stand for the same entry. Equal texts under different
    // numbers are ordinary here, such as "s" at 990 and 1249, so the text does not tell which
    // entry is meant. A line comment put between the rows would swallow the rows after it, since
    // the backslashes join the lines before comments are removed.
    GUM_STRING_IDS(GUM_STRING_ID)
#undef GUM_STRING_ID
};

/*
 * Default construction and destruction for the abstract Bluetooth LE platform interface.
 */
#include "transport/zxBtlePlatform.h"

CzxBtlePlatform::CzxBtlePlatform() = default;

CzxBtlePlatform::~CzxBtlePlatform() = default;

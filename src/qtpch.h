// Precompiled for every Qt target: the headers nearly every unit includes.
#pragma once
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#pragma once

// The editor's run that renders every page's preview, by where it leads:
// none running, the page overview, or the cart.
enum class PreviewRun { None, Overview, Cart };

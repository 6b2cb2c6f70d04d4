#pragma once

// The frame once used plain stand-ins here until the kit's finished widgets
// replaced them; every one of them has been replaced. The header stays for the
// files that still include it.

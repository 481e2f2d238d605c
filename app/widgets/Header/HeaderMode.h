#pragma once

// What the top bar shows, by the kind of screen it sits on.
enum class HeaderMode {
    // Everything: products menu, projects, account area and cart.
    Full,
    // The logo and the contact message only.
    LogoAndContact,
    // The editor: "Aggiungi al carrello" in place of the menus and the cart.
    Editor,
    // The cart screen: the full bar without its own cart button.
    Cart,
};

BEGIN KORVU.PKG_KORVU.SET_EMPRESA(:A); DELETE korvu_ven.pedido WHERE observacao like '*BDE*%'; END;

import './styles/global.css';
import { bootPage } from './frame/root/pageBoot';

bootPage();
